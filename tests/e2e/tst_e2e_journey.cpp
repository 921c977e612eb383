#include "ClientJourney.h"
#include "DemoDatabase.h"
#include "DemoService.h"
#include "HostCommands.h"
#include "TestHttpServer.h"
#include "TestPorts.h"
#include "app/AppFeedback.h"
#include "app/MyApp.h"
#include "connection/MyHomePageState.h"
#include "connection/V2rayUtil.h"
#include "core/api/Api.h"
#include "core/api/HttpUtils.h"
#include "core/common/AppCommon.h"
#include "core/lines/LineSelection.h"
#include "core/store/StoreKeys.h"
#include "platform/PlatformServices.h"
#include "platform/session/ConnectionGuard.h"
#include "ui/kit/AppWindow.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Navigator.h"
#include "ui/screens/home/MyHomePage.h"
#include "ui/screens/lines/ServerListPage.h"
#include "ui/screens/login/LoginPage.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>
#include <QVBoxLayout>
#include <QtTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

// One user's road through the client: the demo service on a free port, the client's screens, the real core,
// the keychain and the GNOME proxy setting of the test session.
class TstE2eJourney : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<DemoService> m_service;
    std::unique_ptr<PlatformServices> m_platform;
    std::unique_ptr<AppWindow> m_window;
    std::unique_ptr<AppFeedback> m_feedback;
    MyApp *m_app = nullptr;
    TestHttpServer m_target;

private slots:
    void initTestCase() {
        const QString root = qEnvironmentVariable("NORVEL_SOURCE_DIR");
        const QString launcher = root + u"/xray-core/xray"_s;
        if (!QFileInfo(launcher).isExecutable())
            QSKIP("xray-core/xray is missing: run scripts/setup");
        if (qgetenv("GSETTINGS_BACKEND") != "keyfile")
            QSKIP("run inside scripts/with-test-session, which keeps the keychain and the proxy setting "
                  "private");
        QVERIFY(QDir::setCurrent(root)); // the client finds its core under the working directory
        QTRY_VERIFY2_WITH_TIMEOUT(!accepts(MyHomePageState::kLocalProxyPort),
                                  "127.0.0.1:10808 is already taken by another program", 10000);

        ServiceOptions options;
        options.port = 0;
        options.memory = true;
        options.lineBasePort = 0;
        options.corePath = launcher;
        m_service = std::make_unique<DemoService>(options);
        QString error;
        QVERIFY2(m_service->open(&error), qPrintable(error));
        QVERIFY2(m_service->listen(&error) != 0, qPrintable(error));
        QVERIFY2(m_service->startLineCore(&error), qPrintable(error));
        for (const auto &line : m_service->api().activeLines())
            QTRY_VERIFY_WITH_TIMEOUT(accepts(line.port), 15000);
        Api::setBaseUrlForTests(u"http://127.0.0.1:%1/ssr"_s.arg(m_service->port()));

        m_platform = PlatformServices::createDefault();
        // The client's guard is its own executable, not this test.
        m_platform->connectionGuard =
            ConnectionGuard::create(qEnvironmentVariable("NORVEL_BINARY_DIR") + u"/src/app/norvel"_s);
        V2rayUtil::install(m_platform->hostChannel.get());
        Navigator::registerRoute(Navigator::kHomeRoute, [this] { return new MyHomePage(*m_platform); });
        Navigator::registerRoute(u"/login"_s, [this] { return new LoginPage(*m_platform); });
        Navigator::registerRoute(u"/serverList"_s, [] { return new ServerListPage; });
    }

    void cleanupTestCase() {
        UserFeedback::install(nullptr);
        V2rayUtil::install(nullptr);
        m_feedback.reset();
        m_window.reset();
        QTest::qWait(50);
        m_platform.reset();
        m_service.reset();
    }

    void signInSelectConnectDisconnectClose() {
        Motion::setTimeScale(0.1);
        m_window = std::make_unique<AppWindow>();
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // A first start: no session stored.
        AppCommon::removeStorage();
        m_app = new MyApp(m_window.get(), 0);
        layout->addWidget(m_app);
        m_feedback = std::make_unique<AppFeedback>(m_app);
        UserFeedback::install(m_feedback.get());
        m_window->resize(480, 860);
        m_window->show();
        ClientJourney user(m_window.get(), m_app);

        // Splash, then the login screen, with no dialog that says a login expired: the home screen, whose
        // requests need the session, is not built before a login.
        const auto loginShown = [this] {
            return qobject_cast<LoginPage *>(m_app->navigator()->top()) != nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(loginShown(), 10000);
        QTest::qWait(500);
        QVERIFY(user.dialog() == nullptr);
        QVERIFY(loginShown());
        QVERIFY(user.home() == nullptr);
        user.logIn(DemoDatabase::kDemoUserEmail, DemoDatabase::kDemoUserPassword);
        if (QTest::currentTestFailed())
            return;
        user.checkMenuNames(DemoDatabase::kDemoUserEmail);
        if (QTest::currentTestFailed())
            return;
        const QString region = user.pickFirstLine();
        if (QTest::currentTestFailed())
            return;
        user.chooseMode(u"全局代理"_s);
        if (QTest::currentTestFailed())
            return;

        // What the session held before (other tests of the run share it): it comes back on disconnect.
        const QString modeBefore = gsetting(u"org.gnome.system.proxy"_s, u"mode"_s);
        user.connect(region);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(gsetting(u"org.gnome.system.proxy"_s, u"mode"_s), u"'manual'"_s);
        QCOMPARE(gsetting(u"org.gnome.system.proxy.http"_s, u"host"_s), u"'127.0.0.1'"_s);
        QCOMPARE(gsetting(u"org.gnome.system.proxy.http"_s, u"port"_s), u"10808"_s);

        // A request through the client's core reaches a local server.
        QNetworkAccessManager manager;
        manager.setProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, MyHomePageState::kLocalProxyPort));
        QNetworkReply *answer =
            manager.get(QNetworkRequest(QUrl(u"http://127.0.0.1:%1/journey"_s.arg(m_target.port()))));
        QSignalSpy finished(answer, &QNetworkReply::finished);
        QVERIFY(finished.wait(20000));
        QCOMPARE(answer->error(), QNetworkReply::NoError);
        answer->deleteLater();
        QCOMPARE(m_target.requests().size(), 1);
        QCOMPARE(m_target.requests().first().target, QByteArray("/journey"));

        user.disconnect();
        if (QTest::currentTestFailed())
            return;
        // The user's setting is read back before it is restored, which may end a moment after the button.
        QTRY_COMPARE_WITH_TIMEOUT(gsetting(u"org.gnome.system.proxy"_s, u"mode"_s), modeBefore, 5000);

        user.closeWithConfirm();
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(cores(), QString(), 5000);
        QCOMPARE(gsetting(u"org.gnome.system.proxy"_s, u"mode"_s), modeBefore);
    }
};

QTEST_MAIN(TstE2eJourney)
#include "tst_e2e_journey.moc"
