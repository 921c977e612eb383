#include "connection/ExitCleanup.h"
#include "connection/MyHomePageState.h"
#include "connection/ProxyGuard.h"
#include "core/common/LogBuffer.h"

#include "FakeUserFeedback.h"
#include "HostCommands.h"
#include "HttpCallsSettled.h"
#include "LogCapture.h"
#include "TestHttpServer.h"
#include "platform/PlatformServices.h"

#include "core/api/Api.h"
#include "core/common/AppCommon.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

#include "platform/core/ChildCoreProcesses.h"
#include "platform/core/ProcessKillLinux.h"

// A press connects through the real core (the launcher at xray-core/xray) with the real GNOME proxy
// setting of the test session, and a second press leaves neither a proxy nor a core behind.
class TstConnectionRealParts : public QObject {
    Q_OBJECT
private:
    static QString proxyMode() {
        return gsetting(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode"));
    }
    // What `target` answers to a plain HTTP proxy request for `path` sent to the core on `port`.
    static QByteArray throughProxy(quint16 port, const TestHttpServer &target, const QByteArray &path) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(3000))
            return {};
        const QByteArray address = "127.0.0.1:" + QByteArray::number(target.port());
        socket.write("GET http://" + address + path + " HTTP/1.1\r\nHost: " + address +
                     "\r\nConnection: close\r\n\r\n");
        QByteArray answer;
        // The caller checks the answer: a timeout leaves it without "reached".
        [[maybe_unused]] const bool reached =
            QTest::qWaitFor([&] { return (answer += socket.readAll()).contains("reached"); }, 5000);
        return answer;
    }
    static bool portAccepts() {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, MyHomePageState::kLocalProxyPort);
        return probe.waitForConnected(100);
    }
    // The service's reply for a configuration.
    static TestHttpServer::Handler configReply(const QByteArray &config) {
        return [config](const TestHttpServer::Request &) {
            QJsonObject envelope{{QStringLiteral("statusCode"), 200},
                                 {QStringLiteral("statusText"), QStringLiteral("ok")},
                                 {QStringLiteral("data"), QString::fromUtf8(config)}};
            return TestHttpServer::json(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
        };
    }
    static inline const QByteArray kConfig = R"({"log":{"loglevel":"warning"},
            "inbounds":[{"listen":"127.0.0.1","port":10808,"protocol":"http"}],
            "outbounds":[{"protocol":"freedom"}]})";
    // The real parts of one client on line 3, whose configuration the service answers with `config`.
    struct Client {
        FakeUserFeedback feedback;
        LogCapture log;
        HttpCallsSettled httpCalls;
        TestHttpServer service;
        std::unique_ptr<PlatformServices> platform;
        std::unique_ptr<MyHomePageState> state;
        explicit Client(const QByteArray &config = kConfig) : service(configReply(config)) {
            SecureStore::useMemoryBackendForTests();
            Api::setBaseUrlForTests(service.baseUrl());
            AppCommon::setStorage(StoreKeys::kDefLineId, QStringLiteral("3"));
            platform = PlatformServices::createDefault();
            // The guard is the client's own executable, and tst_clientending runs it with these parts.
            platform->connectionGuard.reset();
            state = std::make_unique<MyHomePageState>(*platform);
        }
    };

private slots:
    void initTestCase() {
        const QString root = qEnvironmentVariable("NORVEL_SOURCE_DIR");
        if (root.isEmpty() || !QFileInfo(root + QStringLiteral("/xray-core/xray")).isExecutable())
            QSKIP("xray-core/xray is missing: run scripts/setup");
        if (qgetenv("GSETTINGS_BACKEND") != "keyfile")
            QSKIP("run inside scripts/with-test-session, which keeps the desktop proxy setting private");
        // The client finds its core under the working directory.
        QVERIFY(QDir::setCurrent(root));
    }

    void pressConnectsThroughTheCoreAndPressAgainLeavesNothing_data() {
        QTest::addColumn<bool>("strayCore");
        QTest::newRow("no core running") << false;
        // A core left by an earlier run holds 127.0.0.1:10808: the connect must end it and still bind.
        QTest::newRow("core of an earlier run") << true;
    }

    void pressConnectsThroughTheCoreAndPressAgainLeavesNothing() {
        QFETCH(bool, strayCore);
        FakeUserFeedback feedback;
        LogCapture log;
        HttpCallsSettled httpCalls; // ends after the state and the servers, before the feedback
        TestHttpServer target([](const TestHttpServer::Request &) {
            return TestHttpServer::json(QByteArrayLiteral("reached"));
        });
        const QByteArray config = R"({"log":{"loglevel":"warning"},
            "inbounds":[{"listen":"127.0.0.1","port":10808,"protocol":"http"}],
            "outbounds":[{"protocol":"freedom"}]})";
        TestHttpServer service([config](const TestHttpServer::Request &) {
            QJsonObject envelope{{QStringLiteral("statusCode"), 200},
                                 {QStringLiteral("statusText"), QStringLiteral("ok")},
                                 {QStringLiteral("data"), QString::fromUtf8(config)}};
            return TestHttpServer::json(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
        });
        SecureStore::useMemoryBackendForTests();
        Api::setBaseUrlForTests(service.baseUrl());
        AppCommon::setStorage(StoreKeys::kDefLineId, QStringLiteral("3"));

        QTemporaryDir strayDir;
        QProcess stray;
        if (strayCore) {
            QFile strayConfig(strayDir.filePath(QStringLiteral("stray.json")));
            QVERIFY(strayConfig.open(QIODevice::WriteOnly) && strayConfig.write(config) == config.size());
            strayConfig.close();
            stray.setStandardOutputFile(QProcess::nullDevice());
            stray.start(QStringLiteral("./xray-core/xray"),
                        {QStringLiteral("run"), QStringLiteral("-config"), strayConfig.fileName()});
            QTRY_VERIFY_WITH_TIMEOUT(portAccepts(), 10000);
        }

        auto platform = PlatformServices::createDefault();
        platform->connectionGuard.reset();
        MyHomePageState state(*platform);
        state.pressBtn();
        QTRY_VERIFY_WITH_TIMEOUT(!state.isBusy(), 15000);
        QVERIFY2(state.isConnected(), qPrintable(log.lines.join(u'\n') + feedback.events.join(u'\n')));
        QCOMPARE(proxyMode(), QStringLiteral("'manual'"));
        if (strayCore)
            QTRY_COMPARE(stray.state(), QProcess::NotRunning);
        QCOMPARE(service.requests().first().target, QByteArray("/ssr/ssr-line/v2rayConfig/3/1"));

        // A plain HTTP proxy request through the core reaches the local target.
        QVERIFY(throughProxy(MyHomePageState::kLocalProxyPort, target, "/hello").contains("reached"));
        QCOMPARE(target.requests().size(), 1);
        QCOMPARE(target.requests().first().target, QByteArray("/hello"));

        state.pressBtn();
        QTRY_VERIFY_WITH_TIMEOUT(!state.isConnected() && !state.isBusy(), 5000);
        QCOMPARE(proxyMode(), QStringLiteral("'none'"));
        QTRY_COMPARE_WITH_TIMEOUT(cores(), QString(), 3000);
        QVERIFY(!feedback.events.join(u'|').contains(QStringLiteral("error:")));
    }
    // A press that cannot connect says why, and leaves no proxy and no core behind.
    void connectFailureSaysWhy_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("toastStart");
        QTest::newRow("python listens on 10808")
            << QStringLiteral("python") << QStringLiteral("error:端口10808已被其他程序（python");
        QTest::newRow("core file renamed")
            << QStringLiteral("renamed") << QStringLiteral("error:加速核心文件缺失：");
        QTest::newRow("configuration the core refuses")
            << QStringLiteral("badConfig")
            << QStringLiteral("error:加速核心启动失败：main: failed to read config files");
    }
    void connectFailureSaysWhy() {
        QFETCH(QString, setup);
        QFETCH(QString, toastStart);
        FakeUserFeedback feedback;
        LogCapture log;
        HttpCallsSettled httpCalls;
        const QByteArray config = setup == QLatin1String("badConfig")
                                      ? QByteArray(R"({"inbounds":[{"port":10808,"protocol":"nonsense"}]})")
                                      : kConfig;
        TestHttpServer service(configReply(config));
        SecureStore::useMemoryBackendForTests();
        Api::setBaseUrlForTests(service.baseUrl());
        AppCommon::setStorage(StoreKeys::kDefLineId, QStringLiteral("3"));

        QProcess python;
        if (setup == QLatin1String("python")) {
            python.start(QStringLiteral("python3"),
                         {QStringLiteral("-c"),
                          QStringLiteral("import socket,sys\ns=socket.socket()\n"
                                         "s.setsockopt(socket.SOL_SOCKET,socket.SO_REUSEADDR,1)\n"
                                         "s.bind(('127.0.0.1',10808))\ns.listen()\n"
                                         "print('ready',flush=True)\nsys.stdin.read()\n")});
            QVERIFY2(python.waitForReadyRead(10000), python.readAllStandardError().constData());
        }
        auto platform = PlatformServices::createDefault();
        platform->connectionGuard.reset();
        QTemporaryDir folder;
        if (setup == QLatin1String("renamed")) {
            // A copy of the core that security software "moved away".
            const QString core = folder.filePath(QStringLiteral("xray-core/xray"));
            QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("xray-core"))));
            QVERIFY(QFile::copy(QStringLiteral("xray-core/xray"), core));
            QVERIFY(QFile::rename(core, core + QStringLiteral(".quarantined")));
            platform->coreProcesses = std::make_unique<ChildCoreProcesses>(
                core, ChildCoreProcesses::KillInProcess([] { return killProcessesNamed("xray"); }));
        }
        MyHomePageState state(*platform);
        // A taken port is told in the offer of another port instead of a toast.
        QSignalSpy offered(&state, &MyHomePageState::otherPortOffered);
        state.pressBtn();
        QTRY_VERIFY_WITH_TIMEOUT(!state.isBusy(), 15000);
        QVERIFY(!state.isConnected());
        QStringList told = feedback.toasts();
        for (const QList<QVariant> &offer : offered)
            told << QStringLiteral("error:") + offer.first().toString();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith(toastStart), qPrintable(told.first()));
        QCOMPARE(offered.size(), setup == QLatin1String("python") ? 1 : 0);
        if (setup == QLatin1String("python"))
            QVERIFY(told.first().endsWith(QStringLiteral("）占用，请关闭该程序后重试")));
        if (setup == QLatin1String("renamed"))
            QVERIFY(told.first().contains(folder.filePath(QStringLiteral("xray-core/xray"))));
        QCOMPARE(proxyMode(), QStringLiteral("'none'"));
        QTRY_COMPARE_WITH_TIMEOUT(cores(), QString(), 3000);
        if (python.state() == QProcess::Running) {
            python.closeWriteChannel();
            QVERIFY(python.waitForFinished(5000));
        }
    }

    // A core stopped while connected (alive to the system, dead to the user) is ended within 20 s, with
    // the proxy cleared and the user told, at the product's own probe interval.
    void stoppedCoreIsDropped() {
        Client client;
        MyHomePageState &state = *client.state;
        state.pressBtn();
        QTRY_VERIFY_WITH_TIMEOUT(!state.isBusy(), 15000);
        QVERIFY(state.isConnected());
        // A probe of a running core costs it no log line.
        QTest::qWait(CoreWatchdog::kIntervalMs + 500);
        QVERIFY(state.isConnected());
        QVERIFY(!client.log.anyContains(QStringLiteral("accepted")));

        QVERIFY(::kill(pid_t(state.ssProcess()->processId()), SIGSTOP) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(!state.isConnected(), 20000);
        QCOMPARE(client.feedback.toasts(), QStringList{QStringLiteral("error:加速核心无响应，已断开加速")});
        QTRY_COMPARE_WITH_TIMEOUT(proxyMode(), QStringLiteral("'none'"), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(cores(), QString(), 3000);
    }

    // The configuration carries a comment, which the core reads and a JSON reader does not; the core
    // refuses the line's id and quotes it. The id reaches neither the toast nor the log (the log screen
    // shows, copies and saves every line of it), yet the user learns what the core said.
    void commentedConfigurationKeepsTheIdOutOfTheLog() {
        const QByteArray config = "// line 3\n"
                                  R"({"inbounds":[{"listen":"127.0.0.1","port":10808,"protocol":"http"}],
            "outbounds":[{"protocol":"vmess","settings":{"vnext":[{"address":"vnext.example","port":443,
            "users":[{"id":"S3CRET-ID-of-line-3"}]}]}}]})";
        LogBuffer::instance().clearForTests();
        Client client(config);
        MyHomePageState &state = *client.state;
        state.pressBtn();
        QTRY_VERIFY_WITH_TIMEOUT(!state.isBusy(), 15000);
        QVERIFY(!state.isConnected());
        const QString toasts = client.feedback.toasts().join(u'|');
        QVERIFY2(toasts.contains(QStringLiteral("***")), qPrintable(toasts));
        QVERIFY2(!toasts.contains(QStringLiteral("S3CRET")), qPrintable(toasts));
        QVERIFY2(!client.log.anyContains(QStringLiteral("S3CRET")),
                 qPrintable(client.log.lines.filter(QStringLiteral("S3CRET")).join(u'\n')));
        const LogBuffer &screen = LogBuffer::instance();
        QVERIFY(screen.endSeq() > screen.firstSeq());
        for (qint64 seq = screen.firstSeq(); seq < screen.endSeq(); ++seq)
            QVERIFY2(!screen.at(seq).text.contains(QStringLiteral("S3CRET")),
                     qPrintable(screen.at(seq).text));
        QTRY_COMPARE_WITH_TIMEOUT(cores(), QString(), 3000);
    }

    // The end-of-process clean-up ran while connected and the client went on (a session end that was
    // cancelled once did this): the user connects again, another program switches the proxy off, and
    // "重新设置" points it back.
    void reapplyAfterACancelledSessionEnd() {
        Client client;
        MyHomePageState &state = *client.state;
        state.pressBtn();
        QTRY_VERIFY_WITH_TIMEOUT(!state.isBusy(), 15000);
        QVERIFY(state.isConnected());
        QVERIFY(ExitCleanup::runNow());
        QVERIFY(!state.isConnected());
        QCOMPARE(proxyMode(), QStringLiteral("'none'"));
        QTRY_COMPARE_WITH_TIMEOUT(cores(), QString(), 3000);

        state.pressBtn();
        QTRY_VERIFY_WITH_TIMEOUT(!state.isBusy(), 15000);
        QVERIFY(state.isConnected());
        QCOMPARE(proxyMode(), QStringLiteral("'manual'"));
        QSignalSpy told(&state, &MyHomePageState::proxyChangedElsewhere);
        commandOutput(QStringLiteral("gsettings"),
                      {QStringLiteral("set"), QStringLiteral("org.gnome.system.proxy"),
                       QStringLiteral("mode"), QStringLiteral("none")});
        QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, 5000);
        state.reapplyProxy(); // "重新设置"
        QTRY_COMPARE_WITH_TIMEOUT(proxyMode(), QStringLiteral("'manual'"), 5000);
        QTRY_COMPARE(client.feedback.toasts(), QStringList{QStringLiteral("success:已重新设置系统代理")});
        state.pressBtn();
        QTRY_VERIFY_WITH_TIMEOUT(!state.isConnected() && !state.isBusy(), 5000);
        QCOMPARE(proxyMode(), QStringLiteral("'none'"));
    }

    // Another program holds 10808: on the user's word the real core listens on 10809, the GNOME proxy points
    // there and traffic goes through it; the disconnect leaves neither a proxy nor a core.
    void otherPortThroughTheRealCore() {
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, MyHomePageState::kLocalProxyPort));
        TestHttpServer target([](const TestHttpServer::Request &) {
            return TestHttpServer::json(QByteArrayLiteral("reached"));
        });
        Client client;
        MyHomePageState &state = *client.state;
        QSignalSpy offered(&state, &MyHomePageState::otherPortOffered);
        state.pressBtn();
        QTRY_COMPARE_WITH_TIMEOUT(offered.size(), 1, 15000);
        QTRY_VERIFY(!state.isBusy());
        QVERIFY(client.feedback.toasts().isEmpty());

        state.useOtherPort();
        QTRY_VERIFY_WITH_TIMEOUT(!state.isBusy(), 15000);
        QVERIFY2(state.isConnected(), qPrintable(client.log.lines.join(u'\n')));
        QCOMPARE(state.localPort(), quint16(10809));
        QCOMPARE(proxyMode(), QStringLiteral("'manual'"));
        QCOMPARE(commandOutput(QStringLiteral("gsettings"),
                               {QStringLiteral("get"), QStringLiteral("org.gnome.system.proxy.http"),
                                QStringLiteral("port")}),
                 QStringLiteral("10809"));

        QVERIFY(throughProxy(10809, target, "/moved").contains("reached"));
        QCOMPARE(target.requests().size(), 1);
        QVERIFY(holder.nextPendingConnection() == nullptr); // nothing reached the other program

        state.pressBtn();
        QTRY_VERIFY_WITH_TIMEOUT(!state.isConnected() && !state.isBusy(), 5000);
        QCOMPARE(proxyMode(), QStringLiteral("'none'"));
        QTRY_COMPARE_WITH_TIMEOUT(cores(), QString(), 3000);
        // The next tests find 10808 the client's again.
        holder.close();
        state.pressBtn();
        QTRY_VERIFY_WITH_TIMEOUT(!state.isBusy(), 15000);
        QCOMPARE(state.localPort(), MyHomePageState::kLocalProxyPort);
        state.pressBtn();
        QTRY_VERIFY_WITH_TIMEOUT(!state.isConnected() && !state.isBusy(), 5000);
    }

    // Another program switching the GNOME proxy off is told; pointing it back sets it again.
    void proxySwitchedOffElsewhere() {
        Client client;
        MyHomePageState &state = *client.state;
        QSignalSpy told(&state, &MyHomePageState::proxyChangedElsewhere);
        state.pressBtn();
        QTRY_VERIFY_WITH_TIMEOUT(!state.isBusy(), 15000);
        QVERIFY(state.isConnected());
        QTest::qWait(ProxyGuard::kSettleMs + 200);
        QCOMPARE(told.size(), 0);

        commandOutput(QStringLiteral("gsettings"),
                      {QStringLiteral("set"), QStringLiteral("org.gnome.system.proxy"),
                       QStringLiteral("mode"), QStringLiteral("none")});
        QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, 5000);
        QVERIFY(state.isConnected());
        QCOMPARE(proxyMode(), QStringLiteral("'none'")); // not taken back on its own
        state.reapplyProxy();
        QTRY_COMPARE_WITH_TIMEOUT(proxyMode(), QStringLiteral("'manual'"), 5000);
        QTest::qWait(ProxyGuard::kSettleMs + 200);
        QCOMPARE(told.size(), 1);

        state.pressBtn();
        QTRY_VERIFY_WITH_TIMEOUT(!state.isConnected() && !state.isBusy(), 5000);
        QCOMPARE(proxyMode(), QStringLiteral("'none'"));
    }
};

QTEST_GUILESS_MAIN(TstConnectionRealParts)
#include "tst_connection_realparts.moc"
