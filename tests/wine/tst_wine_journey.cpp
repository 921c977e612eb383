#include "ClientJourney.h"
#include "TestHttpServer.h"
#include "TestPorts.h"
#include "WindowsState.h"
#include "app/AppFeedback.h"
#include "app/MyApp.h"
#include "app/SingleInstance.h"
#include "connection/MyHomePageState.h"
#include "connection/V2rayUtil.h"
#include "core/api/Api.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"
#include "platform/PlatformServices.h"
#include "platform/session/ConnectionGuard.h"
#include "ui/kit/AppWindow.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Navigator.h"
#include "ui/screens/home/MyHomePage.h"
#include "ui/screens/lines/ServerListPage.h"
#include "ui/screens/login/LoginPage.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

using namespace WindowsState;

// The whole client as a Windows program under Wine: its screens, the Windows core (xray.exe in a job
// object), Wine's WinINet setting and the single-instance pipe, against the demo service running on Linux
// (tests/wine/with-demo-service.sh starts it and names it in NORVEL_DEMO_URL). The account is the demo
// service's seeded one.
//
// What Wine cannot show: WinINet's settings-changed notice reaching other programs (no browser here reads
// it), a real console's close and the user's logoff (Wine's console and session differ), and a window
// brought to the front over another program's (Wine's X11 driver does not steal the focus): the second
// start is checked by its exit and by the first window coming back from the minimised state.
class TstWineJourney : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<PlatformServices> m_platform;
    std::unique_ptr<AppWindow> m_window;
    std::unique_ptr<AppFeedback> m_feedback;
    std::unique_ptr<SingleInstance> m_instance;
    MyApp *m_app = nullptr;
    TestHttpServer m_local;  // on 127.0.0.1: the direct route of smart mode would reach it too
    TestHttpServer m_remote; // on an address outside the private ranges: smart mode sends it to the line
    int m_activations = 0;

    // A request through the client's core on 127.0.0.1:10808 reaches `server`.
    void requestThroughTheCore(TestHttpServer &server, const QString &host, const QByteArray &path) {
        const qsizetype before = server.requests().size();
        QNetworkAccessManager manager;
        manager.setProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, MyHomePageState::kLocalProxyPort));
        QNetworkReply *answer = manager.get(QNetworkRequest(
            QUrl(u"http://%1:%2%3"_s.arg(host).arg(server.port()).arg(QString::fromLatin1(path)))));
        QSignalSpy finished(answer, &QNetworkReply::finished);
        QVERIFY(finished.wait(20000));
        QCOMPARE(answer->error(), QNetworkReply::NoError);
        answer->deleteLater();
        QCOMPARE(server.requests().size(), before + 1);
        QCOMPARE(server.requests().last().target, path);
    }

    // Connected: Wine's Internet Settings point at the client.
    void checkSettingIsOurs() {
        QCOMPARE(settingNumber(L"ProxyEnable"), DWORD(1));
        QVERIFY2(settingText(L"ProxyServer").contains(u"127.0.0.1:10808"_s),
                 qPrintable(settingText(L"ProxyServer")));
    }

private slots:
    void initTestCase() {
        const QString demo = qEnvironmentVariable("NORVEL_DEMO_URL");
        if (demo.isEmpty())
            QSKIP("needs the demo service: run through tests/wine/with-demo-service.sh");
        // The client finds its core as xray-core\xray.exe beside its executable.
        QVERIFY2(QFileInfo::exists(QCoreApplication::applicationDirPath() + u"/xray-core/xray.exe"_s),
                 "xray-core\\xray.exe is missing beside the test");
        QTRY_VERIFY2_WITH_TIMEOUT(!accepts(MyHomePageState::kLocalProxyPort),
                                  "127.0.0.1:10808 is already taken by another program", 10000);
        const QString remote = qEnvironmentVariable("NORVEL_REMOTE_ADDRESS");
        QVERIFY2(!remote.isEmpty() && m_remote.listenOn(QHostAddress(remote)),
                 "NORVEL_REMOTE_ADDRESS names no address of this machine outside the private ranges");
        Api::setBaseUrlForTests(demo);

        // The user's own setting before the client: a proxy of the office, switched off, with exceptions.
        QVERIFY(setSetting(L"ProxyEnable", DWORD(0)));
        QVERIFY(setSetting(L"ProxyServer", u"192.0.2.80:3128"_s));
        QVERIFY(setSetting(L"ProxyOverride", u"*.corp.example;<local>"_s));

        m_instance = std::make_unique<SingleInstance>(SingleInstance::defaultKey());
        connect(m_instance.get(), &SingleInstance::activationRequested, this, [this] {
            ++m_activations;
            if (m_window)
                m_window->bringToFront();
        });
        std::optional<SingleInstance::Role> role;
        m_instance->start([&role](SingleInstance::Role r) { role = r; });
        QTRY_VERIFY(role.has_value());
        QCOMPARE(*role, SingleInstance::Role::Primary);

        m_platform = PlatformServices::createDefault();
        // The client's guard is its own executable, not this test.
        m_platform->connectionGuard =
            ConnectionGuard::create(qEnvironmentVariable("NORVEL_BINARY_DIR") + u"/src/app/norvel.exe"_s);
        V2rayUtil::install(m_platform->hostChannel.get());
        Navigator::registerRoute(Navigator::kHomeRoute, [this] { return new MyHomePage(*m_platform); });
        Navigator::registerRoute(u"/login"_s, [this] { return new LoginPage(*m_platform); });
        Navigator::registerRoute(u"/serverList"_s, [] { return new ServerListPage; });
    }

    void cleanupTestCase() {
        // What runs next in this prefix (the deploy folder's start) meets a first start, not this login.
        for (const QString &key : StoreKeys::kAll)
            SecureStore::instance().remove(key);
        bool written = false;
        SecureStore::instance().whenWritten(this, [&written] { written = true; });
        QTRY_VERIFY(written);
        UserFeedback::install(nullptr);
        V2rayUtil::install(nullptr);
        m_feedback.reset();
        m_window.reset();
        QTest::qWait(50);
        m_platform.reset();
        m_instance.reset();
    }

    void signInConnectInBothModesSecondStartClose() {
        Motion::setTimeScale(0.1);
        m_window = std::make_unique<AppWindow>();
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_app = new MyApp(m_window.get(), 0);
        layout->addWidget(m_app);
        m_feedback = std::make_unique<AppFeedback>(m_app);
        UserFeedback::install(m_feedback.get());
        m_window->resize(480, 860);
        m_window->show();
        ClientJourney user(m_window.get(), m_app);

        user.reachLogin();
        if (QTest::currentTestFailed())
            return;
        user.logIn(u"demo@norvel.example"_s, u"demo1234"_s);
        if (QTest::currentTestFailed())
            return;
        const QString region = user.pickFirstLine();
        if (QTest::currentTestFailed())
            return;
        const RegistryValues before = internetSettings();

        // Smart mode: the private ranges go direct, everything else through the line.
        user.chooseMode(u"智能代理"_s);
        user.connect(region);
        if (QTest::currentTestFailed())
            return;
        checkSettingIsOurs();
        requestThroughTheCore(m_remote, qEnvironmentVariable("NORVEL_REMOTE_ADDRESS"), "/smart");
        requestThroughTheCore(m_local, u"127.0.0.1"_s, "/smart-direct");
        user.disconnect();
        if (QTest::currentTestFailed())
            return;
        // The setting that was there before the connect, byte for byte.
        QTRY_VERIFY_WITH_TIMEOUT(internetSettings() == before, 5000);

        // Global mode: everything through the line.
        user.chooseMode(u"全局代理"_s);
        user.connect(region);
        if (QTest::currentTestFailed())
            return;
        checkSettingIsOurs();
        requestThroughTheCore(m_local, u"127.0.0.1"_s, "/global");
        QCOMPARE(coresRunning(), 1);

        // A second start while this one runs: it asks this client to the front and ends.
        m_window->showMinimized();
        QTRY_VERIFY(m_window->isMinimized());
        QProcess second;
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(qEnvironmentVariable("NORVEL_BINARY_DIR") + u"/src/app/norvel.exe"_s);
        // This client answers the second start on the event loop, which must keep running meanwhile.
        QTRY_VERIFY2_WITH_TIMEOUT(second.state() == QProcess::NotRunning, "the second start did not end",
                                  60000);
        const QByteArray said = second.readAll();
        QVERIFY2(second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0, said.constData());
        QTRY_COMPARE(m_activations, 1);
        QTRY_VERIFY(!m_window->isMinimized() && m_window->isVisible());
        QCOMPARE(coresRunning(), 1); // the second start touched neither the core nor the setting
        checkSettingIsOurs();

        user.disconnect();
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(internetSettings() == before, 5000);

        user.closeWithConfirm();
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(coresRunning(), 0, 5000);
        QVERIFY(internetSettings() == before);
    }
};

QTEST_MAIN(TstWineJourney)
#include "tst_wine_journey.moc"
