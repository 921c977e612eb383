/*
 * Tests the connect at logon in two layers: the bare decision from a set of facts, then
 * AutoConnect working on a real MyHomePageState over platform fakes and a local HTTP service. Each
 * test of the second layer builds a new Fixture, fills the storage and the canned replies, creates
 * the state, starts the auto-connect and hands it the state. The probe for the service comes last,
 * so the test controls when the decision can be reached. The outcome is read from the connection
 * state, the recorded request paths and the collected notices.
 */
#include "connection/AutoConnect.h"
#include "connection/AutoConnectDecision.h"
#include "connection/MyHomePageState.h"

#include "FakeUserFeedback.h"
#include "HttpCallsSettled.h"
#include "LogCapture.h"
#include "TestHttpServer.h"
#include "core/api/Api.h"
#include "core/common/AppCommon.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"
#include "platform/PlatformServices.h"
#ifdef Q_OS_WIN
#include "platform/core/CoreConfigFile.h"
#else
#include "platform/core/CoreConfigFileLinux.h"
#endif
#include "platform/fake/FakeCoreProcesses.h"
#include "platform/fake/FakeSystemProxy.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Builds a reply whose status travels in the JSON body. A default QJsonValue is null, not
// undefined, so the data key stays: envelope(440, QJsonValue(), u"expired"_s) gives
// {"data":null,"statusCode":440,"statusText":"expired"}.
QByteArray envelope(int status, const QJsonValue &data, const QString &text = u"ok"_s) {
    QJsonObject object{{u"statusCode"_s, status}, {u"statusText"_s, text}};
    object.insert(u"data"_s, data);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

using Account = AutoConnectDecision::Facts::Account;
} // namespace

// The connect of the start at logon: the decision, and the steps that lead to it and to the one press,
// with the real connection over the platform fakes and a local service with canned replies.
class TstAutoConnect : public QObject {
    Q_OBJECT
private:
    // The surroundings of one test. The connection state is left empty here because the tests must
    // fill the storage before they build it.
    struct Fixture {
        FakeUserFeedback feedback;
        LogCapture log;
        HttpCallsSettled httpCalls;
        TestHttpServer service;
        QTcpServer corePort;
        QTemporaryDir dir;
        PlatformServices platform;
        // Not owned: points into platform.coreProcesses, typed as the fake so that tests can set
        // startError and read starts.
        FakeCoreProcesses *cores;
        std::unique_ptr<MyHomePageState> state;
        std::unique_ptr<AutoConnect> autoConnect;
        QHash<QByteArray, QByteArray> replies; // by path after /ssr
        QStringList notices;
        quint16 port = 0;

        Fixture() {
            // The rows of steps() rely on starting from an empty store: "switched off" does not
            // write kAutoConnect, although the row before it did.
            SecureStore::useMemoryBackendForTests();
            Api::resetForTests();
            platform.systemProxy = std::make_unique<FakeSystemProxy>();
            platform.coreProcesses = std::make_unique<FakeCoreProcesses>();
#ifdef Q_OS_WIN
            // The user's temporary folder, which under Wine is the test run's own prefix's.
            platform.coreConfigFile = CoreConfigFile::create();
#else
            platform.coreConfigFile = std::make_unique<CoreConfigFileLinux>(dir.filePath(u"norvel"_s));
#endif
            cores = static_cast<FakeCoreProcesses *>(platform.coreProcesses.get());
            // Port 0 lets the system pick a free port. The number is kept and the server closed,
            // so nothing listens there until a core has started.
            corePort.listen(QHostAddress::LocalHost, 0);
            port = corePort.serverPort();
            corePort.close();
            // Opens the port when the fake core reports its start, as a real core would. The check
            // covers a further start, since a server that already listens cannot listen again.
            cores->onStarted = [this](FakeCoreProcess *) {
                if (!corePort.isListening())
                    corePort.listen(QHostAddress::LocalHost, port);
            };
            service.setHandler([this](const TestHttpServer::Request &request) {
                // Cuts the four characters of "/ssr", so "/ssr/ssr-user/dueDateTime" is looked up
                // as "/ssr-user/dueDateTime". A path without a canned reply gets a 404 envelope,
                // so a missing entry shows up as a failed call.
                return TestHttpServer::json(
                    replies.value(request.target.mid(4), envelope(404, QJsonValue(), u"not here"_s)));
            });
            autoConnect = std::make_unique<AutoConnect>();
            QObject::connect(autoConnect.get(), &AutoConnect::notice, autoConnect.get(),
                             [this](const QString &text) { notices << text; });
        }
        // The auto-connect was given a raw pointer to the state, so it goes first. The state goes
        // next, while the platform it was built on still exists, and Api is reset once both are
        // gone.
        ~Fixture() {
            autoConnect.reset();
            state.reset();
            Api::resetForTests();
        }
        // The start-up probe finds the local service, or a port where nothing listens.
        void probe(bool reachable) {
            // Listens for a moment just to learn a free port number. It is closed before the probe
            // starts, so a connect to that port finds no listener.
            QTcpServer closed;
            closed.listen(QHostAddress::LocalHost, 0);
            const quint16 apiPort = reachable ? service.port() : closed.serverPort();
            closed.close();
            // With a single address in the list, this one port decides whether the probe succeeds.
            Api::setApiListForTests({{u"127.0.0.1"_s, apiPort}});
            Api::initBaseUrl();
        }
        // Gives the full targets including "/ssr", unlike the keys of replies.
        QList<QByteArray> requested() const {
            QList<QByteArray> targets;
            for (const auto &request : service.requests())
                targets << request.target;
            return targets;
        }
    };

private slots:
    void decide_data() {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("line");
        QTest::addColumn<bool>("probeChose");
        QTest::addColumn<int>("account");
        QTest::addColumn<QString>("message"); // empty: connects
        const int valid = int(Account::Valid);
        QTest::newRow("ok") << true << true << true << valid << QString();
        QTest::newRow("no line") << true << false << true << valid << u"自动连接失败：请先选择加速线路！"_s;
        QTest::newRow("expired") << true << true << true << int(Account::Expired)
                                 << u"自动连接失败：账号已过期，请充值后使用！"_s;
        QTest::newRow("login expired") << true << true << true << int(Account::LoginExpired)
                                       << u"自动连接失败：登录信息已过期，请重新登录"_s;
        // The account is Unknown here too, so the row also shows that a failed probe is named
        // before the account's error.
        QTest::newRow("probe failed") << true << true << false << int(Account::Unknown)
                                      << u"自动连接失败：无法连接服务器，请检查网络"_s;
        // The text after the prefix is the accountError that decide() fills in.
        QTest::newRow("account unknown")
            << true << true << true << int(Account::Unknown) << u"自动连接失败：连接服务器超时"_s;
        // Line and probe are missing as well; the login is named first.
        QTest::newRow("not logged in")
            << false << false << false << int(Account::Unknown) << u"自动连接失败：请先登录"_s;
        // What the user can mend in the client is named before what the network or the service says.
        QTest::newRow("no line, probe failed")
            << true << false << false << int(Account::Unknown) << u"自动连接失败：请先选择加速线路！"_s;
    }
    void decide() {
        QFETCH(bool, loggedIn);
        QFETCH(bool, line);
        QFETCH(bool, probeChose);
        QFETCH(int, account);
        QFETCH(QString, message);
        AutoConnectDecision::Facts facts;
        facts.loggedIn = loggedIn;
        facts.lineStored = line;
        facts.probeChose = probeChose;
        facts.account = Account(account);
        // Set for every row, though one row expects it in its message: the others show that it
        // does not leak into theirs.
        facts.accountError = u"连接服务器超时"_s;
        const AutoConnectDecision decision = AutoConnectDecision::decide(facts);
        QCOMPARE(decision.connect, message.isEmpty());
        QCOMPARE(decision.message, message);
    }

    // From the stored switch to the one press: what is asked of the service, whether the connection comes
    // up, and the one notice the user gets.
    void steps_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QList<QByteArray>>("requests");
        QTest::addColumn<QStringList>("notices");
        const QByteArray due = "/ssr/ssr-user/dueDateTime";
        // 7 is the line id and 2 the mode that steps() stores.
        const QByteArray config = "/ssr/ssr-line/v2rayConfig/7/2";
        QTest::newRow("ok") << u"ok"_s << true << QList<QByteArray>{due, config} << QStringList();
        QTest::newRow("switched off") << u"off"_s << false << QList<QByteArray>() << QStringList();
        // The probe succeeds in this row, yet the request list is empty: a missing line is found
        // before the service is asked anything.
        QTest::newRow("no line") << u"no line"_s << false << QList<QByteArray>()
                                 << QStringList{u"自动连接失败：请先选择加速线路！"_s};
        // The due date is asked for but no config follows, so the attempt ends before the press.
        QTest::newRow("expired") << u"expired"_s << false << QList<QByteArray>{due}
                                 << QStringList{u"自动连接失败：账号已过期，请充值后使用！"_s};
        QTest::newRow("login expired") << u"440"_s << false << QList<QByteArray>{due}
                                       << QStringList{u"自动连接失败：登录信息已过期，请重新登录"_s};
        QTest::newRow("probe failed") << u"unreachable"_s << false << QList<QByteArray>()
                                      << QStringList{u"自动连接失败：无法连接服务器，请检查网络"_s};
        // Told once, and not tried again.
        QTest::newRow("connect fails") << u"config 500"_s << false << QList<QByteArray>{due, config}
                                       << QStringList{u"自动连接失败：线路维护中"_s};
        QTest::newRow("core does not start") << u"core fails"_s << false << QList<QByteArray>{due, config}
                                             << QStringList{u"自动连接失败：加速核心启动失败，请稍后重试"_s};
    }
    // Each setup name changes one thing from a start that would connect; the comparisons with
    // setup below apply that change.
    void steps() {
        QFETCH(QString, setup);
        QFETCH(bool, connected);
        QFETCH(QList<QByteArray>, requests);
        QFETCH(QStringList, notices);
        Fixture f;
        AppCommon::setStorage(StoreKeys::kUserToken, u"token"_s);
        AppCommon::setStorage(StoreKeys::kV2rayType, u"2"_s);
        if (setup != u"off"_s)
            AppCommon::setStorage(StoreKeys::kAutoConnect, StoreKeys::kTrue);
        if (setup != u"no line"_s)
            AppCommon::setStorage(StoreKeys::kDefLineId, u"7"_s);
        // Three answers to the same question: the text 已过期 in a 200 reply means an expired
        // account, status 440 an expired login, and a date in the future a valid account.
        f.replies.insert("/ssr-user/dueDateTime", setup == u"expired"_s ? envelope(200, u"已过期"_s)
                                                  : setup == u"440"_s
                                                      ? envelope(440, QJsonValue(), u"expired"_s)
                                                      : envelope(200, u"2031-01-01 00:00:00"_s));
        f.replies.insert("/ssr-line/v2rayConfig/7/2", setup == u"config 500"_s
                                                          ? envelope(500, QJsonValue(), u"线路维护中"_s)
                                                          : envelope(200, u"{\"inbounds\":[]}"_s));
        if (setup == u"core fails"_s)
            f.cores->startError = u"cannot execute"_s;
        // Built after the store holds the mode, as the home screen of a start is.
        f.state = std::make_unique<MyHomePageState>(f.platform);
        // The last value is the port that the fixture opens when the fake core starts; with
        // another port the state would not see that core come up.
        f.state->setTimingForTests({2, 400, 50, f.port});

        f.autoConnect->start();
        f.autoConnect->setState(f.state.get());
        // Runs after start() and setState(), so the auto-connect is already waiting when the probe
        // ends.
        f.probe(setup != u"unreachable"_s);
        QTRY_VERIFY_WITH_TIMEOUT(f.autoConnect->isFinished(), 5000);
        // Finishing the auto-connect and settling the connection are separate events, so both are
        // awaited before the state is compared.
        QTRY_VERIFY(!f.state->isBusy());
        QTest::qWait(100); // nothing more comes: no second attempt, no second notice
        QCOMPARE(f.state->isConnected(), connected);
        // Compares the whole list in order, so a repeated request fails the row just as a missing
        // one does.
        QCOMPARE(f.requested(), requests);
        QCOMPARE(f.notices, notices);
    }

    // The user pressed the power button while the start was still finding the service: that connect is
    // the one that counts, and the auto-connect neither presses again nor tells anything.
    // The user's own connect before the decision wins, also when the user has disconnected again since.
    void userConnectsFirst_data() {
        QTest::addColumn<bool>("thenDisconnects");
        QTest::newRow("still connected") << false;
        QTest::newRow("disconnected again") << true;
    }
    void userConnectsFirst() {
        QFETCH(bool, thenDisconnects);
        Fixture f;
        AppCommon::setStorage(StoreKeys::kUserToken, u"token"_s);
        AppCommon::setStorage(StoreKeys::kAutoConnect, StoreKeys::kTrue);
        AppCommon::setStorage(StoreKeys::kDefLineId, u"7"_s);
        f.replies.insert("/ssr-user/dueDateTime", envelope(200, u"2031-01-01 00:00:00"_s));
        // The path ends in 1 because this test stores no mode, where steps() stores 2.
        f.replies.insert("/ssr-line/v2rayConfig/7/1", envelope(200, u"{\"inbounds\":[]}"_s));
        f.state = std::make_unique<MyHomePageState>(f.platform);
        f.state->setTimingForTests({2, 400, 50, f.port});
        f.autoConnect->start();
        f.autoConnect->setState(f.state.get());
        // Gives the press a service to reach although the probe has not run yet; that is the gap
        // this test is about.
        Api::setBaseUrlForTests(f.service.baseUrl());
        f.state->pressBtn();
        // Waits for idle as well as connected, so that the next press is a disconnect and does not
        // land in the middle of the connect.
        QTRY_VERIFY(f.state->isConnected() && !f.state->isBusy());
        if (thenDisconnects) {
            f.state->pressBtn();
            QTRY_VERIFY(!f.state->isConnected() && !f.state->isBusy());
        }
        // The auto-connect gets its answer now, after the user has already acted.
        f.probe(true);
        QTRY_VERIFY(f.autoConnect->isFinished());
        QTest::qWait(100);
        QCOMPARE(f.state->isConnected(), !thenDisconnects);
        // The due date is still asked for after the probe, but no second config request follows
        // the user's own.
        QCOMPARE(f.requested(),
                 (QList<QByteArray>{"/ssr/ssr-line/v2rayConfig/7/1", "/ssr/ssr-user/dueDateTime"}));
        QCOMPARE(f.notices, QStringList());
        // One start in both rows: after the user's disconnect the auto-connect does not bring the
        // core up again.
        QCOMPARE(f.cores->starts.size(), 1);
    }
};

QTEST_MAIN(TstAutoConnect)
#include "tst_autoconnect.moc"
