#include "DemoDatabase.h"
#include "DemoService.h"
#include "TestHttpServer.h"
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
#include "ui/kit/AppWindow.h"
#include "ui/kit/MessageDialog.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Navigator.h"
#include "ui/kit/SideMenu.h"
#include "ui/screens/home/HomeMenu.h"
#include "ui/screens/home/MyHomePage.h"
#include "ui/screens/home/ProxyRepair.h"
#include "ui/screens/home/SelectLocation.h"
#include "ui/screens/lines/ServerListPage.h"
#include "ui/screens/login/LoginPage.h"

#include <QAccessible>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTcpSocket>
#include <QVBoxLayout>
#include <QtTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
QString run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}
QString gsetting(const QString &schema, const QString &key) {
    return run(u"gsettings"_s, {u"get"_s, schema, key});
}
QString cores() {
    return run(u"pgrep"_s, {u"-U"_s, QString::number(::getuid()), u"-x"_s, u"xray"_s});
}
bool accepts(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(300);
}
// Everything a user does here goes through the controls' accessible actions, as a screen reader would.
bool press(QWidget *control) {
    QAccessibleInterface *iface = control ? QAccessible::queryAccessibleInterface(control) : nullptr;
    if (!iface || !iface->actionInterface())
        return false;
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return true;
}
template <typename T = QWidget> T *byName(QWidget *root, const QString &name) {
    for (T *w : root->findChildren<T *>()) {
        if (w->isVisible() && w->accessibleName() == name)
            return w;
        if (auto *b = qobject_cast<QPushButton *>(w); b && b->isVisible() && b->text() == name)
            return w;
    }
    return nullptr;
}
} // namespace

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

    MyHomePage *home() const { return qobject_cast<MyHomePage *>(m_app->navigator()->top()); }
    MessageDialog *dialog() const { return m_window->findChild<MessageDialog *>(); }

    // Answers what the start puts in front of the user: the logon repair offer is accepted, and an expired
    // session's notice leads to the login screen.
    void answerStartDialogs() {
        // A press during a dialog's opening may go unheard on a busy machine: a dialog still there is
        // answered again, a few times at most.
        for (int presses = 0; presses < 10 && QTest::qWaitFor([this] { return dialog() != nullptr; }, 1500);
             ++presses) {
            QPointer<MessageDialog> d = dialog();
            QWidget *configure = byName(d, ProxyRepair::kConfigureButton);
            QVERIFY(press(configure ? configure : byName(d, u"确定"_s)));
            (void)QTest::qWaitFor([&] { return d.isNull() || dialog() != d; }, 3000);
        }
        QVERIFY(dialog() == nullptr);
    }
    void logIn(const QString &email, const QString &password) {
        auto *page = qobject_cast<LoginPage *>(m_app->navigator()->top());
        QVERIFY(page);
        page->findChild<QLineEdit *>(u"userField"_s)->setText(email);
        page->findChild<QLineEdit *>(u"passwordField"_s)->setText(password);
        QVERIFY(press(page->findChild<QPushButton *>(u"submitButton"_s)));
    }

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

        // Splash, then the login screen, with no dialog that says a login expired: the home screen, whose
        // requests need the session, is not built before a login.
        const auto loginShown = [this] {
            return qobject_cast<LoginPage *>(m_app->navigator()->top()) != nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(loginShown(), 10000);
        QTest::qWait(500);
        QVERIFY(dialog() == nullptr);
        QVERIFY(loginShown());
        QVERIFY(home() == nullptr);
        logIn(DemoDatabase::kDemoUserEmail, DemoDatabase::kDemoUserPassword);
        QTRY_VERIFY_WITH_TIMEOUT(home() && home()->isVisible(), 10000);
        answerStartDialogs();

        // The side menu shows who is signed in.
        QVERIFY(press(byName(home(), u"菜单"_s)));
        QTRY_VERIFY(home()->sideMenu()->isOpen());
        QTRY_COMPARE(home()->menu()->loginName(), DemoDatabase::kDemoUserEmail);
        home()->sideMenu()->close();
        QTRY_VERIFY(!home()->sideMenu()->isOpen());
        // While the menu slides shut the screen is a picture; its rows come back when it has closed.
        QTRY_VERIFY(byName(home(), SelectLocation::kText));

        // The line list: pick the first line in service by its "选择".
        QVERIFY(press(byName(home(), SelectLocation::kText)));
        ServerListPage *list = nullptr;
        QTRY_VERIFY(list = qobject_cast<ServerListPage *>(m_app->navigator()->top()));
        QTRY_VERIFY_WITH_TIMEOUT(!list->lines().isEmpty(), 10000);
        const ServerEntity line = list->lines().first();
        const QString region = line.name + u"-"_s + line.cipher;
        QWidget *choose = nullptr;
        QTRY_VERIFY(choose = [&]() -> QWidget * {
            for (auto *b : list->findChildren<QPushButton *>())
                if (b->text() == u"选择"_s && b->accessibleDescription() == line.name)
                    return b;
            return nullptr;
        }());
        QVERIFY(press(choose));
        QTRY_VERIFY(home() && home()->isVisible());

        // Global mode from the mode sheet.
        QVERIFY(press(byName(home(), u"智能代理"_s)));
        QWidget *global = nullptr;
        QTRY_VERIFY((global = byName(m_window.get(), u"全局代理"_s)) && global->window() != m_window.get());
        QVERIFY(press(global));
        QTRY_VERIFY(byName(home(), u"全局代理"_s));

        QWidget *power = byName(home(), u"加速开关"_s);
        QVERIFY(power);
        QCOMPARE(power->accessibleDescription(), u"未连接"_s);
        // What the session held before (other tests of the run share it): it comes back on disconnect.
        const QString modeBefore = gsetting(u"org.gnome.system.proxy"_s, u"mode"_s);
        QVERIFY(press(power));
        QTRY_COMPARE_WITH_TIMEOUT(power->accessibleDescription(), u"已连接"_s, 20000);
        QTRY_VERIFY(byName(home(), u" "_s + region + u" 加速中..."_s));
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

        QVERIFY(press(power));
        QTRY_COMPARE_WITH_TIMEOUT(power->accessibleDescription(), u"未连接"_s, 10000);
        // The user's setting is read back before it is restored, which may end a moment after the button.
        QTRY_COMPARE_WITH_TIMEOUT(gsetting(u"org.gnome.system.proxy"_s, u"mode"_s), modeBefore, 5000);

        // Closing the window goes through the home screen's close confirm.
        m_window->close();
        QTRY_VERIFY(dialog());
        QVERIFY(press(byName(dialog(), u"确定"_s)));
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(cores(), QString(), 5000);
        QCOMPARE(gsetting(u"org.gnome.system.proxy"_s, u"mode"_s), modeBefore);
    }
};

QTEST_MAIN(TstE2eJourney)
#include "tst_e2e_journey.moc"
