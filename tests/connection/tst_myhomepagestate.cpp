#include "connection/ExitCleanup.h"
#include "connection/MyHomePageState.h"
#include "connection/ProxyGuard.h"
#include "connection/V2rayUtil.h"

#include "FakeUserFeedback.h"
#include "HttpCallsSettled.h"
#include "LogCapture.h"
#include "TestHttpServer.h"
#include "platform/PlatformServices.h"
#ifdef Q_OS_WIN
#include "platform/core/CoreConfigFile.h"
#else
#include "platform/core/CoreConfigFileLinux.h"
#endif
#include "platform/fake/FakeConnectionGuard.h"
#include "platform/fake/FakeCoreProcesses.h"
#include "platform/fake/FakeHostChannel.h"
#include "platform/fake/FakeLocalPortCheck.h"
#include "platform/fake/FakeProxySettingWatch.h"
#include "platform/fake/FakeResumeNotifier.h"
#include "platform/fake/FakeSystemProxy.h"

#include "core/api/Api.h"
#include "core/api/BaseResponse.h"
#include "core/common/AppCommon.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"

#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kConnectedLog = QStringLiteral("启动success>>>");

QByteArray envelope(int status, const QJsonValue &data, const QString &text = QStringLiteral("ok")) {
    QJsonObject object{{QStringLiteral("statusCode"), status}, {QStringLiteral("statusText"), text}};
    object.insert(QStringLiteral("data"), data);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
} // namespace

// The connection controller with the platform fakes, a local HTTP service and the in-memory store. A local
// listener stands in for the core's port, so these cases never touch 127.0.0.1:10808.
class TstMyHomePageState : public QObject {
    Q_OBJECT
private:
    struct Fixture {
        FakeUserFeedback feedback;
        LogCapture log;
        HttpCallsSettled httpCalls; // ends after the state and the service, before the feedback
        TestHttpServer service;
        QTcpServer corePort;
        QTemporaryDir dir;
        PlatformServices platform;
        FakeSystemProxy *proxy;
        FakeCoreProcesses *cores;
        FakeLocalPortCheck *portCheck;
        FakeProxySettingWatch *watch;
        FakeResumeNotifier *resume;
        FakeConnectionGuard *guard;
        std::unique_ptr<MyHomePageState> state;
        quint16 port = 0;

        Fixture() {
            SecureStore::useMemoryBackendForTests();
            Api::setBaseUrlForTests(service.baseUrl());
            platform.systemProxy = std::make_unique<FakeSystemProxy>();
            platform.coreProcesses = std::make_unique<FakeCoreProcesses>();
#ifdef Q_OS_WIN
            // The user's temporary folder, which under Wine is the test run's own prefix's.
            platform.coreConfigFile = CoreConfigFile::create();
#else
            platform.coreConfigFile =
                std::make_unique<CoreConfigFileLinux>(dir.filePath(QStringLiteral("norvel")));
#endif
            platform.localPortCheck = std::make_unique<FakeLocalPortCheck>();
            platform.proxySettingWatch = std::make_unique<FakeProxySettingWatch>();
            platform.resumeNotifier = std::make_unique<FakeResumeNotifier>();
            platform.connectionGuard = std::make_unique<FakeConnectionGuard>();
            guard = static_cast<FakeConnectionGuard *>(platform.connectionGuard.get());
            proxy = static_cast<FakeSystemProxy *>(platform.systemProxy.get());
            cores = static_cast<FakeCoreProcesses *>(platform.coreProcesses.get());
            portCheck = static_cast<FakeLocalPortCheck *>(platform.localPortCheck.get());
            watch = static_cast<FakeProxySettingWatch *>(platform.proxySettingWatch.get());
            resume = static_cast<FakeResumeNotifier *>(platform.resumeNotifier.get());
            // The fake core "binds" its port when it starts, like a healthy core.
            corePort.listen(QHostAddress::LocalHost, 0);
            port = corePort.serverPort();
            corePort.close();
            cores->onStarted = [this](FakeCoreProcess *) {
                if (!corePort.isListening())
                    corePort.listen(QHostAddress::LocalHost, port);
                coreHangs(hangs);
            };
            state = std::make_unique<MyHomePageState>(platform);
            state->setTimingForTests({5, 400, 200, port});
        }
        // From now on the fake core hangs as a stopped process does: the system still completes connections
        // to its port, but nobody reads them. Until then its inbound reads and closes, as a running core's
        // does.
        void coreHangs(bool hanging) {
            hangs = hanging;
            if (hangs)
                corePort.pauseAccepting();
            else
                corePort.resumeAccepting();
        }
        bool hangs = false;
        void probeEvery(int intervalMs, int timeoutMs, int failures) {
            state->setWatchingForTests({intervalMs, timeoutMs, failures});
        }
        QString configPath() const {
            return platform.coreConfigFile->path();
        }
        QByteArray configBytes() const {
            QFile file(configPath());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
        }
        void storeLine(const QString &id) {
            AppCommon::setStorage(StoreKeys::kDefLineId, id);
        }
        void reply(const QByteArray &body) {
            service.setHandler(
                [body](const TestHttpServer::Request &) { return TestHttpServer::json(body); });
        }
        bool settled() const {
            return !state->isBusy();
        }
        // Connects with a JSON configuration and returns once connected.
        bool connectOk() {
            storeLine(QStringLiteral("7"));
            reply(envelope(200, QStringLiteral("{\"inbounds\":[]}")));
            state->pressBtn();
            return QTest::qWaitFor([this] { return state->isConnected() && settled(); }, 5000);
        }
    };

private slots:
    void connectOutcomes_data() {
        QTest::addColumn<bool>("lineStored");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>(
            "setup"); // startError | exitAtOnce | neverAccepts | setFails[PartWay] | unwritable
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("toast");
        // Expected content once settled: the file lives only as long as the core it was written for.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("starts");

        const QString json = QStringLiteral(R"({"log":{"loglevel":"warning"},"inbounds":[{"port":10808}]})");
        QTest::newRow("no line stored")
            << false << QByteArray() << QString() << false << QStringLiteral("info:请先选择加速线路！")
            << QByteArray("<none>") << 0;
        QTest::newRow("200 json") << true << envelope(200, json) << QString() << true << QString()
                                  << json.toUtf8() << 1;
        QTest::newRow("200 text that is not json")
            << true << envelope(200, QStringLiteral("不是 JSON\n{")) << QString() << true << QString()
            << QStringLiteral("不是 JSON\n{").toUtf8() << 1;
        QTest::newRow("500 message") << true << envelope(500, QJsonValue(), QStringLiteral("线路维护中"))
                                     << QString() << false << QStringLiteral("info:线路维护中")
                                     << QByteArray("<none>") << 0;
        QTest::newRow("403 error") << true << envelope(403, QJsonValue(), QStringLiteral("无权限"))
                                   << QString() << false << QStringLiteral("error:无权限")
                                   << QByteArray("<none>") << 0;
        QTest::newRow("data not text")
            << true << envelope(200, 42) << QString() << false
            << QStringLiteral("error:") + MyHomePageState::kConfigInvalidToast << QByteArray("<none>") << 0;
#ifndef Q_OS_WIN // a folder of the test's own stands in for the configuration's on Linux only
        QTest::newRow("file not writable")
            << true << envelope(200, json) << QStringLiteral("unwritable") << false
            << QStringLiteral("error:") + MyHomePageState::kConfigWriteFailedToast << QByteArray("<none>")
            << 0;
#endif
        QTest::newRow("core missing")
            << true << envelope(200, json) << QStringLiteral("startError") << false
            << QStringLiteral("error:") + MyHomePageState::kCoreStartFailedToast << QByteArray("<none>") << 1;
        QTest::newRow("core exits at once")
            << true << envelope(200, json) << QStringLiteral("exitAtOnce") << false
            << QStringLiteral("error:") + MyHomePageState::kCoreStartFailedToast << QByteArray("<none>") << 1;
        QTest::newRow("port never opens")
            << true << envelope(200, json) << QStringLiteral("neverAccepts") << false
            << QStringLiteral("error:") + MyHomePageState::kCoreStartFailedToast << QByteArray("<none>") << 1;
        QTest::newRow("proxy setter fails")
            << true << envelope(200, json) << QStringLiteral("setFails") << false
            << QStringLiteral("error:") + MyHomePageState::kProxySetFailedToast << QByteArray("<none>") << 1;
        QTest::newRow("proxy setter fails part way")
            << true << envelope(200, json) << QStringLiteral("setFailsPartWay") << false
            << QStringLiteral("error:") + MyHomePageState::kProxySetFailedToast << QByteArray("<none>") << 1;
    }

    void connectOutcomes() {
        QFETCH(bool, lineStored);
        QFETCH(QByteArray, reply);
        QFETCH(QString, setup);
        QFETCH(bool, connected);
        QFETCH(QString, toast);
        QFETCH(QByteArray, file);
        QFETCH(int, starts);

        Fixture f;
        // An earlier, longer configuration must be replaced whole.
        QVERIFY(f.platform.coreConfigFile->write(QByteArray(4096, '#')).ok);
        if (lineStored)
            f.storeLine(QStringLiteral("7"));
        f.reply(reply);
        if (setup == QLatin1String("startError"))
            f.cores->startError = QStringLiteral("./xray-core/xray: No such file or directory");
        if (setup == QLatin1String("exitAtOnce"))
            f.cores->onStarted = [](FakeCoreProcess *p) {
                QTimer::singleShot(20, p, [p] { p->exitNow(23); });
            };
        if (setup == QLatin1String("neverAccepts"))
            f.cores->onStarted = {};
        if (setup.startsWith(QLatin1String("setFails")))
            f.proxy->setResult = PlatformResult::failure(QStringLiteral("gsettings: schema missing"));
        f.proxy->failedSetEnables = setup == QLatin1String("setFailsPartWay");
        // A file where the configuration's directory belongs: not writable, also for root.
        const QString dir = f.dir.filePath(QStringLiteral("norvel"));
        if (setup == QLatin1String("unwritable")) {
            QVERIFY(QDir(dir).removeRecursively());
            QFile blocker(dir);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }

        QSignalSpy changed(f.state.get(), &MyHomePageState::changed);
        f.state->pressBtn();
        QVERIFY(f.state->isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(f.settled(), 5000);
        if (setup == QLatin1String("exitAtOnce"))
            QVERIFY(f.log.anyContains(QStringLiteral("exited with code 23")));

        QCOMPARE(f.state->isConnected(), connected);
        QVERIFY(changed.size() >= 2);
        QCOMPARE(f.cores->killAllCount, 1); // the kill runs before every connect, also without a line
        QCOMPARE(f.log.lines.first(),
                 QStringLiteral("⚠️ 结束失败：")); // nothing to end on a first connect
        QCOMPARE(f.service.requests().size(), lineStored ? 1 : 0);
        if (lineStored)
            QCOMPARE(f.service.requests().first().target, QByteArray("/ssr/ssr-line/v2rayConfig/7/1"));
        // A file left by an earlier run goes with the kill before the connect; a failed start leaves none.
        if (setup != QLatin1String("unwritable"))
            QTRY_COMPARE(f.configBytes(), file);
        QCOMPARE(f.cores->starts.size(), starts);
        if (starts)
            QCOMPARE(f.cores->starts.first(),
                     (QStringList{QStringLiteral("run"), QStringLiteral("-config"), f.configPath()}));

        if (connected) {
            QCOMPARE(f.proxy->calls, QStringList{QStringLiteral("set 127.0.0.1:10808")});
            QVERIFY(f.proxy->enabled);
            QVERIFY(f.state->ssProcess()->isRunning());
            QVERIFY(f.log.anyContains(QStringLiteral("update config") + f.configPath()));
            QVERIFY(f.log.anyContains(kConnectedLog + QString::number(f.state->ssProcess()->processId())));
            QVERIFY(!f.feedback.events.join(u'|').contains(QStringLiteral("error:")));
        } else {
            // Nothing half done: no proxy left on, no core left running, and the user is told.
            QTRY_VERIFY(!f.proxy->enabled);
            QVERIFY(!f.feedback.events.isEmpty());
            QCOMPARE(f.feedback.events.last(), toast);
            for (const auto &p : f.cores->processes)
                QTRY_VERIFY(!p->isRunning());
        }
    }

    // The proxy points at the core only once the core accepts connections.
    void proxySetOnlyAfterPortOpens() {
        Fixture f;
        quint16 probe = 0;
        {
            QTcpServer s;
            QVERIFY(s.listen(QHostAddress::LocalHost, 0));
            probe = s.serverPort();
        }
        f.state->setTimingForTests({5, 3000, 200, probe});
        f.cores->onStarted = {};
        f.storeLine(QStringLiteral("7"));
        f.reply(envelope(200, QStringLiteral("{}")));
        f.state->pressBtn();
        QTRY_COMPARE(f.cores->starts.size(), 1);
        QTest::qWait(150);
        QVERIFY(f.proxy->calls.isEmpty());
        QVERIFY(!f.state->isConnected());
        QVERIFY(f.state->isBusy());

        QTcpServer late;
        QVERIFY(late.listen(QHostAddress::LocalHost, probe));
        QTRY_VERIFY(f.state->isConnected());
        QCOMPARE(f.proxy->calls, QStringList{QStringLiteral("set 127.0.0.1:10808")});
    }

    // The core's output is a hint to look at the port at once, well before the next poll; only a
    // connection confirms it.
    void coreOutputProbesAtOnce() {
        Fixture f;
        quint16 probe = 0;
        {
            QTcpServer s;
            QVERIFY(s.listen(QHostAddress::LocalHost, 0));
            probe = s.serverPort();
        }
        f.state->setTimingForTests({60000, 5000, 200, probe});
        f.cores->onStarted = {};
        f.storeLine(QStringLiteral("7"));
        f.reply(envelope(200, QStringLiteral("{}")));
        f.state->pressBtn();
        QTRY_VERIFY(f.cores->lastProcess());
        f.cores->lastProcess()->writeOutput("booting\n");
        QTest::qWait(50);
        QVERIFY(f.state->isBusy());
        QVERIFY(f.proxy->calls.isEmpty());

        QTcpServer late;
        QVERIFY(late.listen(QHostAddress::LocalHost, probe));
        f.cores->lastProcess()->writeOutput("started\n");
        QTRY_VERIFY_WITH_TIMEOUT(f.state->isConnected(), 2000);
        QCOMPARE(f.proxy->calls, QStringList{QStringLiteral("set 127.0.0.1:10808")});
    }

    void modeInPath_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("lineId");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("smart") << 1 << QStringLiteral("7") << QByteArray("/ssr/ssr-line/v2rayConfig/7/1");
        QTest::newRow("global") << 2 << QStringLiteral("7") << QByteArray("/ssr/ssr-line/v2rayConfig/7/2");
        QTest::newRow("id with a slash stays one segment")
            << 1 << QStringLiteral("7/../x") << QByteArray("/ssr/ssr-line/v2rayConfig/7%2F..%2Fx/1");
    }
    void modeInPath() {
        QFETCH(int, mode);
        QFETCH(QString, lineId);
        QFETCH(QByteArray, target);
        Fixture f;
        f.state->setV2rayType(mode);
        f.storeLine(lineId);
        f.reply(envelope(500, QJsonValue(), QStringLiteral("x")));
        f.state->pressBtn();
        QTRY_COMPARE(f.service.requests().size(), 1);
        QCOMPARE(f.service.requests().first().target, target);
        QCOMPARE(f.feedback.events.first(), QStringLiteral("loading:正在获取线路信息中..."));
    }

    // A state destroyed outright (the application ending) lets its core run on until the next kill by
    // name; a home screen that goes ends its connection through endConnectionAndDispose() instead.
    void destroyedStateLetsItsCoreRunOn() {
        Fixture f;
        QVERIFY(f.connectOk());
        const QPointer<CoreProcess> core = f.state->ssProcess();
        f.state.reset();
        QVERIFY(core);
        QVERIFY(core->isRunning());
        QCOMPARE(static_cast<FakeCoreProcess *>(core.data())->killCount, 0);
        QVERIFY(f.proxy->enabled);
        QCOMPARE(f.proxy->calls.count(QStringLiteral("clear")), 0);
        core->kill();
        QTRY_VERIFY(!core); // let go once it has ended
    }

    void coreDyingWhileConnected() {
        Fixture f;
        QVERIFY(f.connectOk());
        f.cores->lastProcess()->exitNow(1);
        QCOMPARE(f.feedback.events.last(), QStringLiteral("error:") + MyHomePageState::kConnectionEndedToast);
        QTRY_VERIFY(!f.state->isConnected() && f.settled());
        QVERIFY(!f.proxy->enabled);
        QCOMPARE(f.proxy->calls.last(), QStringLiteral("clear"));

        // The next press connects again.
        f.state->pressBtn();
        QTRY_VERIFY(f.state->isConnected());
        QCOMPARE(f.cores->starts.size(), 2);
    }

    void disconnect() {
        Fixture f;
        QVERIFY(f.connectOk());
        f.feedback.events.clear();
        FakeCoreProcess *core = f.cores->lastProcess();
        QCOMPARE(f.state->ssProcess(), core);

        QElapsedTimer clock;
        clock.start();
        f.state->pressBtn();
        // The overlay and the clear come at once; the connected look stays for the delay.
        QCOMPARE(f.feedback.events, QStringList{QStringLiteral("loading:正在清除缓存...")});
        QCOMPARE(f.proxy->calls.last(), QStringLiteral("clear"));
        QVERIFY(f.state->isConnected());
        f.state->pressBtn(); // ignored while disconnecting
        QTest::qWait(100);
        QVERIFY(f.state->isConnected());
        QCOMPARE(core->killCount, 0);

        QTRY_VERIFY(!f.state->isConnected());
        QVERIFY(clock.elapsed() >= 200);
        QCOMPARE(core->killCount, 1);
        QCOMPARE(f.feedback.events.last(), QStringLiteral("dismiss"));
        QCOMPARE(f.proxy->calls.count(QStringLiteral("clear")), 1);
        QVERIFY(!f.proxy->enabled);
        QTest::qWait(50);
        // The core's exit after the kill is no "connection ended".
        QVERIFY(!f.feedback.events.join(u'|').contains(QStringLiteral("error:")));
        QCOMPARE(f.state->ssProcess(), core); // kept until the next start
    }

    // "未连接" is shown only once it is true: the user's own proxy setting is back, or its failure was told.
    // Until then the connection keeps its look and takes no press.
    void disconnectedLookWaitsForTheProxy_data() {
        QTest::addColumn<QString>("end"); // disconnect | coreDies
        QTest::addColumn<bool>("clearFails");
        QTest::newRow("disconnect") << QStringLiteral("disconnect") << false;
        QTest::newRow("disconnect, clear fails") << QStringLiteral("disconnect") << true;
        QTest::newRow("core dies") << QStringLiteral("coreDies") << false;
        QTest::newRow("core dies, clear fails") << QStringLiteral("coreDies") << true;
    }
    void disconnectedLookWaitsForTheProxy() {
        QFETCH(QString, end);
        QFETCH(bool, clearFails);
        Fixture f;
        QVERIFY(f.connectOk());
        f.proxy->holdAnswers = true;
        if (clearFails)
            f.proxy->clearResult = PlatformResult::failure(QStringLiteral("kwriteconfig6 failed"));
        FakeCoreProcess *core = f.cores->lastProcess();
        if (end == QLatin1String("disconnect"))
            f.state->pressBtn();
        else
            core->exitNow(1);
        QTRY_COMPARE(f.proxy->calls.last(), QStringLiteral("clear"));
        QTest::qWait(300); // past the disconnect's delay
        QVERIFY(f.state->isConnected());
        QVERIFY(f.state->isBusy());
        QVERIFY(!core->isRunning());
        // A disconnect's overlay stays up meanwhile.
        QCOMPARE(f.feedback.events.lastIndexOf(QStringLiteral("dismiss")) <
                     f.feedback.events.lastIndexOf(QStringLiteral("loading:正在清除缓存...")),
                 end == QLatin1String("disconnect"));
        f.state->pressBtn(); // ignored
        QCOMPARE(f.cores->killAllCount, 1);

        f.proxy->answerHeld();
        QTRY_VERIFY(!f.state->isConnected() && f.settled());
        QCOMPARE(
            f.feedback.events.contains(QStringLiteral("error:") + MyHomePageState::kProxyClearFailedToast),
            clearFails);
    }

    // From the first write of the setting until the user's own is back, a guard watches the client: every way
    // the connection ends lets it go once the clear has succeeded; after a failed clear the setting may still
    // be the client's, and the guard stays.
    void guardWatchesWhileTheSettingIsTheClients_data() {
        QTest::addColumn<QString>("end"); // disconnect | coreDies | close | exit | setFails
        QTest::addColumn<bool>("clearFails");
        QTest::newRow("disconnect") << QStringLiteral("disconnect") << false;
        QTest::newRow("disconnect, clear fails") << QStringLiteral("disconnect") << true;
        QTest::newRow("core dies") << QStringLiteral("coreDies") << false;
        QTest::newRow("window closes") << QStringLiteral("close") << false;
        QTest::newRow("window closes, clear fails") << QStringLiteral("close") << true;
        QTest::newRow("process ends") << QStringLiteral("exit") << false;
        QTest::newRow("process ends, clear fails") << QStringLiteral("exit") << true;
        QTest::newRow("set fails part way") << QStringLiteral("setFails") << false;
    }
    void guardWatchesWhileTheSettingIsTheClients() {
        QFETCH(QString, end);
        QFETCH(bool, clearFails);
        Fixture f;
        f.storeLine(QStringLiteral("7"));
        f.reply(envelope(200, QStringLiteral("{\"inbounds\":[]}")));
        f.proxy->holdAnswers = true;
        if (end == QLatin1String("setFails")) {
            f.proxy->setResult = PlatformResult::failure(QStringLiteral("a dial-up entry refused"));
            f.proxy->failedSetEnables = true;
        }
        f.state->pressBtn();
        QTRY_VERIFY(f.proxy->calls.contains(QStringLiteral("set 127.0.0.1:10808")));
        // Started before the setting is written, once.
        QCOMPARE(f.guard->calls, QStringList{QStringLiteral("start")});
        f.proxy->holdAnswers = false;
        f.proxy->answerHeld();
        if (clearFails)
            f.proxy->clearResult = PlatformResult::failure(QStringLiteral("refused"));
        if (end == QLatin1String("setFails")) {
            QTRY_VERIFY(f.settled() && !f.proxy->enabled);
        } else {
            QTRY_VERIFY(f.state->isConnected() && f.settled());
            QVERIFY(f.guard->started());
            if (end == QLatin1String("disconnect"))
                f.state->pressBtn();
            else if (end == QLatin1String("coreDies"))
                f.cores->lastProcess()->exitNow(1);
            else if (end == QLatin1String("close"))
                f.state->cleanUpBeforeClose({});
            else
                ExitCleanup::runNow();
            QTRY_VERIFY(!f.state->isConnected() && f.settled());
        }
        QTest::qWait(20);
        QCOMPARE(f.guard->started(), clearFails);
        QCOMPARE(f.guard->calls.size(), clearFails ? 1 : 2);
        if (end != QLatin1String("disconnect"))
            return;
        // A reconnect is watched again: by a new guard, or by the one that stayed.
        f.proxy->clearResult = PlatformResult::success();
        f.state->pressBtn();
        QTRY_VERIFY(f.state->isConnected() && f.settled());
        QVERIFY(f.guard->started());
        QCOMPARE(f.guard->calls.count(QStringLiteral("start")), clearFails ? 1 : 2);
    }

    // The configuration holds the line's credentials: it is on disk only while its core runs.
    void configFileGoesWithItsCore_data() {
        QTest::addColumn<QString>("end"); // disconnect | coreDies | close
        QTest::newRow("disconnect") << QStringLiteral("disconnect");
        QTest::newRow("core dies") << QStringLiteral("coreDies");
        QTest::newRow("window closes") << QStringLiteral("close");
    }
    void configFileGoesWithItsCore() {
        QFETCH(QString, end);
        Fixture f;
        QVERIFY(f.connectOk());
        QCOMPARE(f.configBytes(), QByteArray("{\"inbounds\":[]}"));
        if (end == QLatin1String("disconnect"))
            f.state->pressBtn();
        else if (end == QLatin1String("coreDies"))
            f.cores->lastProcess()->exitNow(1);
        else
            f.state->cleanUpBeforeClose({});
        QTRY_VERIFY(!f.state->isConnected() && f.settled());
        QTRY_COMPARE(f.configBytes(), QByteArray("<none>"));
    }

    // An earlier core that ends after a newer configuration was written leaves that one alone.
    void lateExitKeepsTheNewerFile() {
        Fixture f;
        QVERIFY(f.connectOk());
        FakeCoreProcess *first = f.cores->lastProcess();
        BaseResponse second;
        second.statusCode = 200;
        second.data = QStringLiteral("{\"second\":true}");
        f.state->startV2ray(second);
        QTRY_COMPARE(f.cores->starts.size(), 2);
        first->exitNow(0);
        QTest::qWait(20);
        QCOMPARE(f.configBytes(), QByteArray("{\"second\":true}"));
        f.cores->lastProcess()->exitNow(0);
        QTRY_COMPARE(f.configBytes(), QByteArray("<none>"));
    }

    void disconnectWithFailingClearTellsTheUser() {
        Fixture f;
        QVERIFY(f.connectOk());
        f.proxy->clearResult = PlatformResult::failure(QStringLiteral("dconf refused"));
        f.state->pressBtn();
        QTRY_VERIFY(!f.state->isConnected());
        QVERIFY(
            f.feedback.events.contains(QStringLiteral("error:") + MyHomePageState::kProxyClearFailedToast));
        QVERIFY(f.log.anyContains(QStringLiteral("dconf refused")));
    }

    void pressesWhileConnectingAreIgnored() {
        Fixture f;
        f.storeLine(QStringLiteral("7"));
        f.reply(envelope(200, QStringLiteral("{}")));
        f.state->pressBtn();
        f.state->pressBtn();
        QTRY_VERIFY(f.state->isConnected());
        f.state->pressBtn(); // now a disconnect
        QTRY_VERIFY(!f.state->isConnected());
        QCOMPARE(f.cores->killAllCount, 1);
        QCOMPARE(f.service.requests().size(), 1);
    }

    void coreOutputIsDecodedStrictly_data() {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QStringList>("logged");
        const QByteArray ni = QStringLiteral("你").toUtf8();
        QTest::newRow("split character decoded whole")
            << QList<QByteArray>{"ab" + ni.left(2), ni.mid(2) + "cd\n"}
            << QStringList{QStringLiteral("xray log >>>>>>>: ab你cd")};
        QTest::newRow("a line in two reads logged whole")
            << QList<QByteArray>{"listening on 127.0.0.1:", "10808\r\nstarted\n"}
            << QStringList{QStringLiteral("xray log >>>>>>>: listening on 127.0.0.1:10808"),
                           QStringLiteral("xray log >>>>>>>: started")};
        QTest::newRow("two reads, two lines")
            << QList<QByteArray>{"started\n", "listening 10808\n"}
            << QStringList{QStringLiteral("xray log >>>>>>>: started"),
                           QStringLiteral("xray log >>>>>>>: listening 10808")};
        QTest::newRow("malformed byte reported once")
            << QList<QByteArray>{"ok\n", "bad \xff here\n", "more \xfe\n", "after\n"}
            << QStringList{
                   QStringLiteral("xray log >>>>>>>: ok"),
                   QStringLiteral(
                       "❌ 错误: xray log stream is not valid UTF-8; its further output is not logged")};
    }
    void coreOutputIsDecodedStrictly() {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QStringList, logged);
        Fixture f;
        QVERIFY(f.connectOk());
        f.log.lines.clear();
        for (const QByteArray &read : reads)
            f.cores->lastProcess()->writeOutput(read);
        QCOMPARE(f.log.lines, logged);
        QVERIFY(!f.log.lines.join(u'|').contains(QChar(0xFFFD)));
    }

    void closeCleanUp_data() {
        QTest::addColumn<bool>("connectFirst");
        QTest::addColumn<bool>("clearFails");
        QTest::newRow("connected") << true << false;
        QTest::newRow("disconnected still kills and clears") << false << false;
        QTest::newRow("clear fails") << true << true;
    }
    void closeCleanUp() {
        QFETCH(bool, connectFirst);
        QFETCH(bool, clearFails);
        Fixture f;
        if (connectFirst)
            QVERIFY(f.connectOk());
        const int killsBefore = f.cores->killAllCount;
        f.proxy->holdAnswers = true;
        if (clearFails)
            f.proxy->clearResult = PlatformResult::failure(QStringLiteral("refused"));
        std::optional<bool> cleared;
        f.state->cleanUpBeforeClose([&](bool ok) { cleared = ok; });
        // The clear comes only after the kill by name has finished.
        QTRY_COMPARE(f.proxy->calls.count(QStringLiteral("clear")), 1);
        QCOMPARE(f.cores->killAllCount, killsBefore + 1);
        QVERIFY(!cleared.has_value());
        f.proxy->answerHeld();
        QCOMPARE(cleared, std::optional<bool>(!clearFails));
        QVERIFY(!f.state->isConnected());
        QTest::qWait(50);
        QVERIFY(!f.feedback.events.join(u'|').contains(MyHomePageState::kConnectionEndedToast));
    }

    // Closing the window while a connect waits for the core: the late answers leave nothing switched on.
    // The screen that shows the connection goes: what is up or under way ends before `done`.
    void endConnectionEndsWhatIsUnderWay_data() {
        QTest::addColumn<QString>("when");
        QTest::addColumn<bool>("overlay"); // the disconnect's overlay is shown
        QTest::newRow("disconnected") << QStringLiteral("idle") << false;
        QTest::newRow("connected") << QStringLiteral("connected") << true;
        QTest::newRow("waiting for the configuration") << QStringLiteral("request") << false;
        QTest::newRow("waiting for the core's port") << QStringLiteral("port") << true;
    }
    void endConnectionEndsWhatIsUnderWay() {
        QFETCH(QString, when);
        QFETCH(bool, overlay);
        Fixture f;
        f.storeLine(QStringLiteral("7"));
        if (when == QStringLiteral("connected")) {
            QVERIFY(f.connectOk());
        } else if (when == QStringLiteral("request")) {
            f.service.setHandler([](const TestHttpServer::Request &) {
                TestHttpServer::Reply r;
                r.neverAnswer = true;
                return r;
            });
            f.state->pressBtn();
            QTRY_COMPARE(f.service.requests().size(), 1);
        } else if (when == QStringLiteral("port")) {
            f.cores->onStarted = {};
            f.reply(envelope(200, QStringLiteral("{}")));
            f.state->pressBtn();
            QTRY_COMPARE(f.cores->starts.size(), 1);
        }
        f.feedback.events.clear();
        bool done = false;
        f.state->endConnection([&] {
            // Nothing of the connection is left when the next step runs.
            QVERIFY(!f.proxy->enabled);
            QVERIFY(!f.cores->lastProcess() || !f.cores->lastProcess()->isRunning());
            done = true;
        });
        QTRY_VERIFY(done);
        QVERIFY(!f.state->isConnected());
        QVERIFY(f.settled());
        QCOMPARE(f.feedback.events.contains(QStringLiteral("loading:") + MyHomePageState::kDisconnectOverlay),
                 overlay);
        QTest::qWait(100);
        QVERIFY(!f.proxy->enabled);
        QVERIFY(!f.proxy->calls.contains(QStringLiteral("set 127.0.0.1:10808")) ||
                when == QStringLiteral("connected"));
    }

    // The process is ending (session end, a signal): every controller ends its connection before the call
    // returns, without the event loop; a clear of the proxy still under way is finished too. A late
    // answer of a connect under way brings nothing back.
    void exitCleanupEndsEverythingAtOnce_data() {
        QTest::addColumn<QString>("when");
        QTest::addColumn<bool>("clearFails");
        QTest::newRow("disconnected") << QStringLiteral("idle") << false;
        QTest::newRow("connected") << QStringLiteral("connected") << false;
        QTest::newRow("connected, the clear fails") << QStringLiteral("connected") << true;
        QTest::newRow("waiting for the core's port") << QStringLiteral("port") << false;
        // The stale proxy found at start is being cleared while nothing is connected.
        QTest::newRow("a clear under way while idle") << QStringLiteral("clearing") << false;
    }
    void exitCleanupEndsEverythingAtOnce() {
        QFETCH(QString, when);
        QFETCH(bool, clearFails);
        Fixture f;
        if (when == QStringLiteral("connected")) {
            QVERIFY(f.connectOk());
        } else if (when == QStringLiteral("port")) {
            // Still waiting when the end comes, however slow the machine.
            f.state->setTimingForTests({5, 60000, 200, f.port});
            f.storeLine(QStringLiteral("7"));
            f.cores->onStarted = {};
            f.reply(envelope(200, QStringLiteral("{}")));
            f.state->pressBtn();
            // The core's start has been answered, not only asked for.
            QTRY_VERIFY(f.log.anyContains(kConnectedLog));
        } else if (when == QStringLiteral("clearing")) {
            f.proxy->holdAnswers = true;
            f.proxy->enabled = true;
            f.platform.systemProxy->clear(f.state.get(), {});
            QVERIFY(f.settled() && !f.state->isConnected());
        }
        if (clearFails)
            f.proxy->clearResult = PlatformResult::failure(QStringLiteral("refused"));
        f.proxy->calls.clear();
        QCOMPARE(ExitCleanup::runNow(), !clearFails);
        const bool hadSomething = when != QStringLiteral("idle");
        QCOMPARE(f.proxy->calls, hadSomething ? QStringList{QStringLiteral("clearNow")} : QStringList{});
        QCOMPARE(f.proxy->enabled, clearFails);
        QVERIFY(!f.state->isConnected());
        QVERIFY(f.settled());
        // Killed within the call; its exit would only be seen on a later turn.
        const bool coreRan = hadSomething && when != QStringLiteral("clearing");
        QCOMPARE(f.cores->lastProcess() ? f.cores->lastProcess()->killCount : 0, coreRan ? 1 : 0);
        QCOMPARE(QFile::exists(f.configPath()), false);
        // A late answer of the given-up connect sets nothing.
        QTest::qWait(100);
        QVERIFY(!f.proxy->calls.contains(QStringLiteral("set 127.0.0.1:10808")));
    }

    // A disposed state stays until every answer it waits for has come, and undoes what they bring.
    void disposedStateOutlivesAProxySetUnderWay() {
        Fixture f;
        f.proxy->holdAnswers = true;
        f.storeLine(QStringLiteral("7"));
        f.reply(envelope(200, QStringLiteral("{}")));
        f.state->pressBtn();
        QTRY_VERIFY(f.proxy->calls.contains(QStringLiteral("set 127.0.0.1:10808")));
        QPointer<MyHomePageState> state = f.state.release();
        state->endConnectionAndDispose();
        QTest::qWait(400); // the disconnect's delay is 200 here
        QVERIFY(state);
        // The set lands after the screen went: the state clears it again, then goes.
        for (int i = 0; i < 5 && state; ++i) {
            f.proxy->answerHeld();
            QTest::qWait(20);
        }
        QVERIFY(state.isNull());
        QVERIFY(!f.proxy->enabled);
        QCOMPARE(f.proxy->calls.last(), QStringLiteral("clear"));
        QVERIFY(!f.cores->lastProcess() || !f.cores->lastProcess()->isRunning());
    }

    // The core dies while the proxy is being set, and the set then fails after writing part of the
    // setting: what it wrote must not stay pointed at the dead core.
    void partialSetOfAGivenUpConnectIsCleared() {
        Fixture f;
        f.proxy->holdAnswers = true;
        f.proxy->setResult = PlatformResult::failure(QStringLiteral("a dial-up entry refused"));
        f.proxy->failedSetEnables = true;
        f.storeLine(QStringLiteral("7"));
        f.reply(envelope(200, QStringLiteral("{}")));
        f.state->pressBtn();
        QTRY_VERIFY(f.proxy->calls.contains(QStringLiteral("set 127.0.0.1:10808")));
        f.cores->lastProcess()->exitNow(1);
        QTRY_VERIFY(f.settled());
        f.proxy->answerHeld();
        QTest::qWait(20);
        QVERIFY(f.proxy->enabled); // the part that was written
        QCOMPARE(f.proxy->calls.last(), QStringLiteral("clear"));
        f.proxy->answerHeld();
        QVERIFY(!f.proxy->enabled);
    }

    void closeDuringConnectLeavesNothing() {
        Fixture f;
        f.cores->onStarted = {};
        quint16 probe = 0;
        {
            QTcpServer s;
            QVERIFY(s.listen(QHostAddress::LocalHost, 0));
            probe = s.serverPort();
        }
        f.state->setTimingForTests({5, 3000, 200, probe});
        f.storeLine(QStringLiteral("7"));
        f.reply(envelope(200, QStringLiteral("{}")));
        f.state->pressBtn();
        QTRY_COMPARE(f.cores->starts.size(), 1);
        std::optional<bool> cleared;
        f.state->cleanUpBeforeClose([&](bool ok) { cleared = ok; });
        QTcpServer late;
        QVERIFY(late.listen(QHostAddress::LocalHost, probe));
        QTRY_VERIFY(cleared.has_value());
        QTest::qWait(100);
        QVERIFY(!f.state->isConnected());
        QVERIFY(!f.proxy->enabled);
        QVERIFY(!f.proxy->calls.contains(QStringLiteral("set 127.0.0.1:10808")));
    }

    // Why a connect failed, told before anything is written or started where it can be known before.
    void connectFailureSaysWhy_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("starts");
        // %1 is the client's port. A port another program holds is told with the offer of another port.
        QTest::newRow("port held by a named program")
            << QStringLiteral("taken:python3")
            << QStringLiteral("端口%1已被其他程序（python3）占用，请关闭该程序后重试") << 0;
        // A name read as another ("evil.exe" backwards) or broken over lines is shown as it is stored.
        QTest::newRow("program name with control and direction marks")
            << QStringLiteral("taken:py\u202Eexe.live\u202C\nthon\x07")
            << QStringLiteral("端口%1已被其他程序（pyexe.live thon）占用，请关闭该程序后重试") << 0;
        QTest::newRow("port held by an unnamed program")
            << QStringLiteral("taken:") << QStringLiteral("端口%1已被其他程序占用，请关闭该程序后重试") << 0;
        QTest::newRow("port reserved by the system")
            << QStringLiteral("reserved")
            << QStringLiteral(
                   "端口%1被系统保留，无法启动加速。可在管理员命令提示符中运行 net stop winnat 和 net "
                   "start winnat 后重试")
            << 0;
        QTest::newRow("core file missing")
            << QStringLiteral("missing")
            << QStringLiteral("加速核心文件缺失：./xray-core/xray。可能被杀毒软件隔离，请恢复该文件后重试")
            << 0;
        QTest::newRow("core reports its failure and exits")
            << QStringLiteral("out:V2Ray 4.34.0\nmain: failed to read config files: unknown config id: x\n")
            << QStringLiteral("加速核心启动失败：main: failed to read config files: unknown config id: x")
            << 1;
        QTest::newRow("core's error output only")
            << QStringLiteral("err:panic: runtime error")
            << QStringLiteral("加速核心启动失败：panic: runtime error") << 1;
        QTest::newRow("a long line is cut")
            << QStringLiteral("out:failed ") + QString(300, u'x')
            << QStringLiteral("加速核心启动失败：failed ") + QString(200 - 7, u'x') + QStringLiteral("…")
            << 1;
        QTest::newRow("core exits without a word")
            << QStringLiteral("out:V2Ray 4.34.0 started\n") << MyHomePageState::kCoreStartFailedToast << 1;
    }
    void connectFailureSaysWhy() {
        QFETCH(QString, setup);
        QFETCH(QString, toast);
        QFETCH(int, starts);
        Fixture f;
        if (setup.startsWith(QLatin1String("taken:"))) {
            f.portCheck->result.status = LocalPortCheck::Result::Status::Taken;
            f.portCheck->result.owner = setup.mid(6);
        } else if (setup == QLatin1String("reserved")) {
            f.portCheck->result.status = LocalPortCheck::Result::Status::Reserved;
        } else if (setup == QLatin1String("missing")) {
            f.cores->executableMissing = true;
        } else {
            f.cores->onStarted = [setup](FakeCoreProcess *p) {
                QTimer::singleShot(10, p, [p, setup] {
                    if (setup.startsWith(QLatin1String("err:")))
                        p->errorLine = setup.mid(4);
                    else
                        p->writeOutput(setup.mid(4).toUtf8());
                    p->exitNow(23);
                });
            };
        }
        f.storeLine(QStringLiteral("7"));
        f.reply(envelope(200, QStringLiteral("{}")));
        QSignalSpy offered(f.state.get(), &MyHomePageState::otherPortOffered);
        f.state->pressBtn();
        QTRY_VERIFY_WITH_TIMEOUT(f.settled(), 5000);
        QVERIFY(!f.state->isConnected());
        if (toast.contains(QLatin1String("%1")))
            toast = toast.arg(MyHomePageState::kLocalProxyPort);
        if (setup.startsWith(QLatin1String("taken"))) {
            QCOMPARE(offered.size(), 1);
            QCOMPARE(offered.first().first().toString(), toast);
            QCOMPARE(f.feedback.toasts(), QStringList{});
        } else {
            QCOMPARE(offered.size(), 0);
            QCOMPARE(f.feedback.toasts(), QStringList{QStringLiteral("error:") + toast});
        }
        QCOMPARE(f.cores->starts.size(), starts);
        // Nothing left set or written.
        QVERIFY(f.proxy->calls.filter(QStringLiteral("set")).isEmpty());
        QTRY_COMPARE(f.configBytes(), QByteArray("<none>"));
        if (setup.startsWith(QLatin1String("taken")) || setup == QLatin1String("reserved"))
            QCOMPARE(f.portCheck->checked, QList<quint16>{MyHomePageState::kLocalProxyPort});
    }

    // Another program holds 10808: on the user's word the core moves to the first free alternative with
    // only its HTTP inbound changed, the proxy points there, and the next connects go there without asking
    // until 10808 is free again.
    void otherPortWhileTheClientsIsTaken() {
        Fixture f;
        f.storeLine(QStringLiteral("7"));
        const QJsonObject config{
            {QStringLiteral("inbounds"),
             QJsonArray{QJsonObject{{QStringLiteral("listen"), QStringLiteral("127.0.0.1")},
                                    {QStringLiteral("port"), 10808},
                                    {QStringLiteral("protocol"), QStringLiteral("http")}},
                        QJsonObject{{QStringLiteral("port"), 10808},
                                    {QStringLiteral("protocol"), QStringLiteral("socks")}}}},
            {QStringLiteral("outbounds"),
             QJsonArray{QJsonObject{{QStringLiteral("protocol"), QStringLiteral("freedom")},
                                    {QStringLiteral("tag"), QStringLiteral("直连")}}}}};
        const QByteArray served = QJsonDocument(config).toJson(QJsonDocument::Compact);
        f.reply(envelope(200, QString::fromUtf8(served)));
        f.portCheck->result.status = LocalPortCheck::Result::Status::Taken;
        f.portCheck->result.owner = QStringLiteral("other-proxy");
        // The first alternative is held as well.
        QTcpServer first;
        QVERIFY(first.listen(QHostAddress::LocalHost, 10809));
        QSignalSpy offered(f.state.get(), &MyHomePageState::otherPortOffered);

        f.state->pressBtn();
        QTRY_COMPARE(offered.size(), 1);
        QTRY_VERIFY(f.settled());
        QVERIFY(f.cores->starts.isEmpty());

        f.state->useOtherPort();
        QTRY_VERIFY_WITH_TIMEOUT(f.state->isConnected() && f.settled(), 5000);
        QCOMPARE(f.state->localPort(), quint16(10810));
        QCOMPARE(f.proxy->calls.filter(QStringLiteral("set")),
                 QStringList{QStringLiteral("set 127.0.0.1:10810")});
        QJsonObject moved = config;
        QJsonArray inbounds = moved.value(QStringLiteral("inbounds")).toArray();
        QJsonObject http = inbounds.at(0).toObject();
        http.insert(QStringLiteral("port"), 10810);
        inbounds.replace(0, http);
        moved.insert(QStringLiteral("inbounds"), inbounds);
        QCOMPARE(QJsonDocument::fromJson(f.configBytes()).object(), moved);

        auto reconnect = [&f] {
            f.state->pressBtn();
            QTRY_VERIFY_WITH_TIMEOUT(!f.state->isConnected() && f.settled(), 5000);
            f.proxy->calls.clear();
            f.state->pressBtn();
            QTRY_VERIFY_WITH_TIMEOUT(f.state->isConnected() && f.settled(), 5000);
        };
        // Kept while 10808 is held, also when the first alternative has become free.
        first.close();
        reconnect();
        QCOMPARE(offered.size(), 1);
        QCOMPARE(f.proxy->calls.filter(QStringLiteral("set")),
                 QStringList{QStringLiteral("set 127.0.0.1:10810")});
        // Back on 10808 once it is free, with the configuration as the service sent it.
        f.portCheck->result = {};
        reconnect();
        QCOMPARE(f.state->localPort(), MyHomePageState::kLocalProxyPort);
        QCOMPARE(f.proxy->calls.filter(QStringLiteral("set")),
                 QStringList{QStringLiteral("set 127.0.0.1:10808")});
        QCOMPARE(f.configBytes(), served);
        QCOMPARE(f.feedback.toasts().filter(QStringLiteral("error:")), QStringList{});
    }

    // The core binds every inbound of its configuration: the HTTP inbound never moves onto a port that
    // another inbound of the same configuration names, though nothing listens there before the core starts.
    void otherPortAvoidsTheConfigurationsOwnPorts() {
        Fixture f;
        f.storeLine(QStringLiteral("7"));
        f.reply(envelope(
            200,
            QStringLiteral(
                R"({"inbounds":[{"port":10808,"protocol":"http"},{"port":10809,"protocol":"socks"}]})")));
        f.portCheck->result.status = LocalPortCheck::Result::Status::Taken;
        f.proxy->portInUse = 10809; // moved on an earlier connect
        f.state->pressBtn();
        QTRY_VERIFY_WITH_TIMEOUT(f.state->isConnected() && f.settled(), 5000);
        QCOMPARE(f.state->localPort(), quint16(10810));
        const QJsonArray inbounds =
            QJsonDocument::fromJson(f.configBytes()).object().value(QStringLiteral("inbounds")).toArray();
        QCOMPARE(inbounds.at(0).toObject().value(QStringLiteral("port")).toInt(), 10810);
        QCOMPARE(inbounds.at(1).toObject().value(QStringLiteral("port")).toInt(), 10809);
    }

    // A configuration whose HTTP listener cannot be moved fails the connect with its reason; nothing starts.
    void otherPortNeedsAMovableConfiguration_data() {
        QTest::addColumn<QString>("config");
        QTest::newRow("no HTTP inbound on 10808")
            << QStringLiteral(R"({"inbounds":[{"port":1080,"protocol":"http"}]})");
        QTest::newRow("not JSON") << QStringLiteral("inbounds: http 10808");
    }
    void otherPortNeedsAMovableConfiguration() {
        QFETCH(QString, config);
        Fixture f;
        f.storeLine(QStringLiteral("7"));
        f.reply(envelope(200, config));
        f.portCheck->result.status = LocalPortCheck::Result::Status::Taken;
        f.proxy->portInUse = 10809; // moved on an earlier connect
        f.state->pressBtn();
        QTRY_VERIFY_WITH_TIMEOUT(f.settled(), 5000);
        QVERIFY(!f.state->isConnected());
        QCOMPARE(f.feedback.toasts(),
                 QStringList{QStringLiteral("error:") + MyHomePageState::kConfigPortToast});
        QVERIFY(f.cores->starts.isEmpty());
        QVERIFY(f.proxy->calls.filter(QStringLiteral("set")).isEmpty());
    }

    // The core quotes a credential it refuses; neither the toast nor the log shows it, whether the line
    // comes in two reads, the key is written in other capitals (the core reads keys in any case), or the
    // configuration holds a comment, which only the core reads. One that cannot be read whole shows no
    // line of the core at all.
    void coreLineKeepsTheLinesSecrets_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("toast");
        const QString users = QStringLiteral(
            R"({"outbounds":[{"settings":{"vnext":[{"address":"vnext.example","users":[{"%1":"S3CRET-ID"}]}]}}]})");
        const QString refused = QStringLiteral(
            "error:加速核心启动失败：main: failed to create server > invalid UUID: *** for vnext.example");
        QTest::newRow("split over two reads") << users.arg(QStringLiteral("id")) << refused;
        QTest::newRow("key in capitals") << users.arg(QStringLiteral("ID")) << refused;
        QTest::newRow("comment in the configuration")
            << QStringLiteral("// line 7\n") + users.arg(QStringLiteral("id")) << refused;
        QTest::newRow("configuration not read whole")
            << users.arg(QStringLiteral("id")).replace(QStringLiteral("}]}"), QStringLiteral("},]}"))
            << QStringLiteral("error:") + MyHomePageState::kCoreStartFailedToast;
    }
    void coreLineKeepsTheLinesSecrets() {
        QFETCH(QString, config);
        QFETCH(QString, toast);
        Fixture f;
        f.cores->onStarted = [](FakeCoreProcess *p) {
            QTimer::singleShot(10, p, [p] {
                p->writeOutput("main: failed to create server > invalid UUID: S3CR");
                p->writeOutput("ET-ID for vnext.example\n");
                p->exitNow(23);
            });
        };
        f.storeLine(QStringLiteral("7"));
        f.reply(envelope(200, config));
        f.state->pressBtn();
        QTRY_VERIFY_WITH_TIMEOUT(f.settled(), 5000);
        QCOMPARE(f.feedback.toasts(), QStringList{toast});
        QVERIFY2(!f.log.anyContains(QStringLiteral("S3CR")), qPrintable(f.log.lines.join(u'\n')));
    }

    // A core whose process lives but no longer serves is ended like a dead one; a serving one is left
    // alone, and its probes leave no socket behind.
    void hungCoreIsDropped_data() {
        QTest::addColumn<bool>("answers");
        QTest::newRow("core answers") << true;
        QTest::newRow("core hangs") << false;
    }
    void hungCoreIsDropped() {
        QFETCH(bool, answers);
        Fixture f;
        f.probeEvery(20, 100, 3);
        QVERIFY(f.connectOk());
        f.coreHangs(!answers);
        if (answers) {
            QTest::qWait(400);
            QVERIFY(f.state->isConnected());
            QVERIFY(f.feedback.toasts().isEmpty());
            QVERIFY(!f.log.anyContains(QStringLiteral("did not answer")));
            QVERIFY(f.state->findChildren<QTcpSocket *>().size() <= 1); // at most the probe under way
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!f.state->isConnected(), 3000);
        QCOMPARE(f.feedback.toasts(), QStringList{QStringLiteral("error:加速核心无响应，已断开加速")});
        QTRY_VERIFY(!f.proxy->enabled);
        QCOMPARE(f.proxy->calls.last(), QStringLiteral("clear"));
        QTRY_VERIFY(!f.cores->lastProcess()->isRunning());
        QCOMPARE(f.log.lines.filter(QStringLiteral("did not answer")).size(), 3);
        QTRY_VERIFY(f.state->findChildren<QTcpSocket *>().isEmpty());
        // Told once; the next press connects again.
        QTest::qWait(100);
        QCOMPARE(f.feedback.toasts().size(), 1);
        f.coreHangs(false);
        f.state->pressBtn();
        QTRY_VERIFY(f.state->isConnected() && f.settled());
    }

    // A wake from sleep probes at once; only a core that fails goes.
    void wakeFromSleepProbesAtOnce_data() {
        QTest::addColumn<bool>("answers");
        QTest::newRow("core alive after sleep") << true;
        QTest::newRow("core hung after sleep") << false;
    }
    void wakeFromSleepProbesAtOnce() {
        QFETCH(bool, answers);
        Fixture f;
        // No probe of its own within the test: only the wake asks.
        f.probeEvery(600000, 100, 1);
        QVERIFY(f.connectOk());
        f.coreHangs(!answers);
        int accepted = 0;
        connect(&f.corePort, &QTcpServer::newConnection, &f.corePort, [&accepted] { ++accepted; });
        f.resume->wake();
        if (answers) {
            QTRY_COMPARE(accepted, 1);
            QTest::qWait(200);
            QVERIFY(f.state->isConnected());
            QVERIFY(f.feedback.toasts().isEmpty());
            QCOMPARE(f.cores->lastProcess()->killCount, 0);
        } else {
            QTRY_VERIFY(!f.state->isConnected());
            QCOMPARE(f.feedback.toasts(), QStringList{QStringLiteral("error:加速核心无响应，已断开加速")});
        }
        // Disconnected, a wake probes nothing.
        if (f.state->isConnected()) {
            f.state->pressBtn();
            QTRY_VERIFY(!f.state->isConnected() && f.settled());
        }
        f.coreHangs(false);
        QTest::qWait(50); // the hung probe's connection, still queued, is taken now
        accepted = 0;
        f.resume->wake();
        QTest::qWait(100);
        QCOMPARE(accepted, 0);
    }

    // Another program pointing the proxy elsewhere is told once per change and never undone on its own;
    // the client's own writes are no such change.
    void proxyChangedElsewhereIsToldOnce() {
        Fixture f;
        QVERIFY(f.connectOk());
        QVERIFY(f.watch->started);
        QSignalSpy told(f.state.get(), &MyHomePageState::proxyChangedElsewhere);
        f.watch->fire(); // the client's own setting still holds
        QTest::qWait(ProxyGuard::kSettleMs + 100);
        QCOMPARE(told.size(), 0);

        f.proxy->enabled = false; // `gsettings set org.gnome.system.proxy mode none`, one key at a time
        f.watch->fire();
        f.watch->fire();
        QTRY_COMPARE(told.size(), 1);
        f.watch->fire(); // the same foreign setting: already told
        QTest::qWait(ProxyGuard::kSettleMs + 100);
        QCOMPARE(told.size(), 1);
        QCOMPARE(f.proxy->calls.filter(QStringLiteral("127.0.0.1:10808")),
                 QStringList{QStringLiteral("set 127.0.0.1:10808")});
        QVERIFY(f.state->isConnected());

        f.state->reapplyProxy();
        QTRY_VERIFY(f.proxy->enabled);
        QCOMPARE(f.proxy->calls.last(), QStringLiteral("reapply 127.0.0.1:10808"));
        QCOMPARE(f.feedback.toasts(), QStringList{QStringLiteral("success:已重新设置系统代理")});
        f.watch->fire();
        QTest::qWait(ProxyGuard::kSettleMs + 100);
        QCOMPARE(told.size(), 1);
        // Taken away again: a new change, told again.
        f.proxy->enabled = false;
        f.watch->fire();
        QTRY_COMPARE(told.size(), 2);

        f.state->pressBtn();
        QTRY_VERIFY(!f.state->isConnected() && f.settled());
        QVERIFY(!f.watch->started);
        f.state->reapplyProxy(); // too late: nothing is set once disconnected
        QTest::qWait(50);
        QCOMPARE(f.proxy->calls.last(), QStringLiteral("clear"));
    }

    void hostChannelMessages() {
        FakeHostChannel channel;
        V2rayUtil::install(&channel);
        QObject context;
        int done = 0;
        V2rayUtil::closeVpn(&context, [&] { ++done; });
        V2rayUtil::toLogcat(&context, [&] { ++done; });
        QTRY_COMPARE(done, 2);
        V2rayUtil::install(nullptr);
        QCOMPARE(channel.sent,
                 (QStringList{QStringLiteral("closeVpn,null"), QStringLiteral("toLogcat,null")}));
    }
};

QTEST_GUILESS_MAIN(TstMyHomePageState)
#include "tst_myhomepagestate.moc"
