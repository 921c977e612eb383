#include "ClientJourney.h"
#include "DemoDatabase.h"
#include "DemoService.h"
#include "FakeNotifications.h"
#include "FakeStatusNotifierWatcher.h"
#include "HostCommands.h"
#include "StandInScript.h"
#include "TestHttpServer.h"
#include "TestPorts.h"
#include "app/AppFeedback.h"
#include "app/MyApp.h"
#include "connection/MyHomePageState.h"
#include "connection/V2rayUtil.h"
#include "core/api/Api.h"
#include "core/common/BuildSettings.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"
#include "platform/PlatformServices.h"
#include "platform/launch/LaunchAtLoginLinux.h"
#include "ui/kit/AppWindow.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Navigator.h"
#include "ui/kit/SwitchButton.h"
#include "ui/screens/home/MyHomePage.h"
#include "ui/screens/lines/ServerListPage.h"
#include "ui/screens/login/LoginPage.h"
#include "ui/screens/settings/SettingsPage.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>
#include <QVBoxLayout>
#include <QtTest>

#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
const QString kWatcherService = u"org.kde.StatusNotifierWatcher"_s;
const QString kNotificationsService = u"org.freedesktop.Notifications"_s;

QString readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

// The start at logon, end to end: the user signs in, picks a line and a mode and switches both settings
// on in the real screens; the desktop's own launcher then runs the autostart entry those screens wrote,
// which starts the real client with --autostart. With a notification area (a panel played on the test
// session's bus, the client on a private X display) it waits in the tray without a window and connects
// by itself in the stored mode through the real core, the keychain and the GNOME proxy setting, against
// the demo service on the port of the build; an expired account does not connect and the tray says why.
class TstE2eAutostart : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<DemoService> m_service;
    std::unique_ptr<PlatformServices> m_platform;
    TestHttpServer m_target;
    QTemporaryDir m_dir;
    QString m_client;
    QString m_standIn;
    QDBusConnection m_panel{QString()};
    QThread m_panelThread;
    FakeStatusNotifierWatcher *m_watcher = nullptr;
    FakeNotifications *m_notifications = nullptr;

    // The user's steps in the client as it runs now: sign in, line, mode, and both switches on.
    void switchOnInTheClient(const QString &email, const QString &mode) {
        AppWindow window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *app = new MyApp(&window, 0);
        layout->addWidget(app);
        AppFeedback feedback(app);
        UserFeedback::install(&feedback);
        window.resize(480, 860);
        window.show();
        ClientJourney user(&window, app);
        user.reachLogin();
        if (QTest::currentTestFailed())
            return UserFeedback::install(nullptr);
        user.logIn(email, DemoDatabase::kDemoUserPassword);
        if (!QTest::currentTestFailed())
            user.pickFirstLine();
        if (!QTest::currentTestFailed())
            user.chooseMode(mode);
        if (!QTest::currentTestFailed()) {
            QVERIFY(ClientJourney::press(ClientJourney::byName(user.home(), u"菜单"_s)));
            QTRY_VERIFY(user.home()->sideMenu()->isOpen());
            // The items are there once the menu has slid open.
            QTRY_VERIFY(ClientJourney::byName(user.home()->menu(), u"设置"_s));
            QVERIFY(ClientJourney::press(ClientJourney::byName(user.home()->menu(), u"设置"_s)));
            SettingsPage *page = nullptr;
            QTRY_VERIFY((page = qobject_cast<SettingsPage *>(app->navigator()->top())) && page->isVisible());
            for (SwitchButton *control : {page->autoStartSwitch(), page->autoConnectSwitch()}) {
                // The second shows what the store holds once it has answered.
                QTest::qWait(100);
                if (!control->isChecked())
                    QAccessible::queryAccessibleInterface(control)->actionInterface()->doAction(
                        QAccessibleActionInterface::toggleAction());
                QTRY_VERIFY(control->isChecked());
            }
            bool written = false;
            SecureStore::instance().whenWritten(app, [&written] { written = true; });
            QTRY_VERIFY(written);
            page->findChild<QWidget *>(u"backButton"_s)->setFocus();
            app->navigator()->pop();
            QTRY_VERIFY(user.home() && user.home()->isVisible());
            user.home()->sideMenu()->close();
            user.closeWithConfirm();
        }
        UserFeedback::install(nullptr);
    }

private slots:
    void initTestCase() {
        const QString root = qEnvironmentVariable("NORVEL_SOURCE_DIR");
        if (!QFileInfo(root + u"/xray-core/xray"_s).isExecutable())
            QSKIP("xray-core/xray is missing: run scripts/setup");
        if (qgetenv("GSETTINGS_BACKEND") != "keyfile")
            QSKIP("run inside scripts/with-test-session, which keeps the keychain and the proxy setting "
                  "private");
        if (QStandardPaths::findExecutable(u"gio"_s).isEmpty())
            QSKIP("gio is not installed (scripts/setup installs libglib2.0-bin)");
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display for the client's tray (the test runs under xvfb-run)");
        m_client = qEnvironmentVariable("NORVEL_BINARY_DIR") + u"/src/app/norvel"_s;
        QVERIFY2(QFileInfo(m_client).isExecutable(), qPrintable(m_client));
        QVERIFY(QDir::setCurrent(root)); // the client finds its core under the working directory
        QTRY_VERIFY2_WITH_TIMEOUT(!accepts(MyHomePageState::kLocalProxyPort),
                                  "127.0.0.1:10808 is already taken by another program", 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(!accepts(BuildSettings::kApiPort),
                                  "the port of the build's API hosts is already taken", 10000);

        // The service where the client of this build looks for it.
        ServiceOptions options;
        options.port = BuildSettings::kApiPort;
        options.memory = true;
        options.lineBasePort = 0;
        options.corePath = root + u"/xray-core/xray"_s;
        m_service = std::make_unique<DemoService>(options);
        QString error;
        QVERIFY2(m_service->open(&error), qPrintable(error));
        QVERIFY2(m_service->listen(&error) != 0, qPrintable(error));
        QVERIFY2(m_service->startLineCore(&error), qPrintable(error));
        for (const auto &line : m_service->api().activeLines())
            QTRY_VERIFY_WITH_TIMEOUT(accepts(line.port), 15000);
        Api::setBaseUrlForTests(u"http://127.0.0.1:%1/ssr"_s.arg(BuildSettings::kApiPort));

        // The client in a folder whose name a careless entry would split or expand; what the desktop starts
        // there runs the real client and keeps its output and its process id.
        const QString folder = m_dir.filePath(u"Nor vel 张三 a=b $HOME 100% %f"_s);
        QVERIFY(QDir().mkpath(folder));
        m_standIn = folder + u"/norvel"_s;
        QVERIFY(writeStandIn(m_standIn,
                             "#!/bin/sh\necho $$ > \"$NORVEL_CLIENT_PID\"\nexec \"$NORVEL_CLIENT\" \"$@\" > "
                             "\"$NORVEL_CLIENT_LOG\" 2>&1\n"));

        m_platform = PlatformServices::createDefault();
        m_platform->launchAtLogin = std::make_unique<LaunchAtLoginLinux>(
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/autostart"_s,
            m_standIn);
        V2rayUtil::install(m_platform->hostChannel.get());
        Navigator::registerRoute(Navigator::kHomeRoute, [this] { return new MyHomePage(*m_platform); });
        Navigator::registerRoute(u"/login"_s, [this] { return new LoginPage(*m_platform); });
        Navigator::registerRoute(u"/serverList"_s, [] { return new ServerListPage; });
        Navigator::registerRoute(SettingsPage::kRoute, [this] { return new SettingsPage(*m_platform); });

        // The desktop's panel and notification server on the session bus.
        m_panel = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"panel"_s);
        QVERIFY2(m_panel.isConnected(), "no session bus: run under scripts/with-test-session");
        m_watcher = new FakeStatusNotifierWatcher;
        m_notifications = new FakeNotifications;
        m_watcher->moveToThread(&m_panelThread);
        m_notifications->moveToThread(&m_panelThread);
        connect(&m_panelThread, &QThread::finished, m_watcher, &QObject::deleteLater);
        connect(&m_panelThread, &QThread::finished, m_notifications, &QObject::deleteLater);
        m_panelThread.start();
        const auto exported = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties;
        QVERIFY(m_panel.registerObject(u"/StatusNotifierWatcher"_s, m_watcher, exported));
        QVERIFY(m_panel.registerService(kWatcherService));
        QVERIFY(m_panel.registerObject(u"/org/freedesktop/Notifications"_s, m_notifications, exported));
        QVERIFY(m_panel.registerService(kNotificationsService));
        Motion::setTimeScale(0.1);
    }

    void cleanupTestCase() {
        if (!m_platform)
            return; // skipped
        // The tests after this one in the session start from a client without these settings.
        for (const QString &key : {StoreKeys::kAutoStart, StoreKeys::kAutoConnect, StoreKeys::kV2rayType})
            SecureStore::instance().remove(key);
        QObject context;
        bool written = false;
        SecureStore::instance().whenWritten(&context, [&written] { written = true; });
        QTRY_VERIFY(written);
        V2rayUtil::install(nullptr);
        if (m_panel.isConnected()) {
            m_panel.unregisterService(kWatcherService);
            m_panel.unregisterService(kNotificationsService);
        }
        m_panelThread.quit();
        m_panelThread.wait();
        QTest::qWait(50);
        m_platform.reset();
        m_service.reset();
    }

    void startedAtLogon_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("told"); // empty: connects
        QTest::newRow("connects") << DemoDatabase::kDemoUserEmail << QString();
        QTest::newRow("expired account")
            << DemoDatabase::kExpiredUserEmail << u"自动连接失败：账号已过期，请充值后使用！"_s;
    }
    void startedAtLogon() {
        QFETCH(QString, email);
        QFETCH(QString, told);
        const QString modeBefore = gsetting(u"org.gnome.system.proxy"_s, u"mode"_s);
        switchOnInTheClient(email, u"全局代理"_s);
        if (QTest::currentTestFailed())
            return;
        const auto entry = static_cast<LaunchAtLoginLinux *>(m_platform->launchAtLogin.get());
        QVERIFY(entry->isEnabled());
        const int itemsBefore = m_watcher->items().size();
        const int messagesBefore = m_notifications->shown().size();

        // The desktop at logon: its launcher runs the entry, on a display with a notification area.
        const QString log = m_dir.filePath(u"client.log"_s);
        const QString pidFile = m_dir.filePath(u"client.pid"_s);
        QFile::remove(pidFile);
        QProcess gio;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"NORVEL_CLIENT"_s, m_client);
        env.insert(u"NORVEL_CLIENT_LOG"_s, log);
        env.insert(u"NORVEL_CLIENT_PID"_s, pidFile);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        gio.setProcessEnvironment(env);
        gio.start(u"gio"_s, {u"launch"_s, entry->entryPath()});
        QVERIFY(gio.waitForFinished(10000));
        QCOMPARE(gio.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!readAll(pidFile).trimmed().isEmpty(), 10000);
        const pid_t client = pid_t(readAll(pidFile).trimmed().toLongLong());
        const auto ended = [client] { return ::kill(client, 0) != 0; };

        // Its icon comes to the panel, and no window: it waits in the tray.
        QTRY_VERIFY_WITH_TIMEOUT(m_watcher->items().size() > itemsBefore, 20000);
        const QString item = m_watcher->items().constLast();
        QTRY_VERIFY_WITH_TIMEOUT(readAll(log).contains(u"开机自动启动：在托盘中等待"_s), 10000);

        if (told.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(gsetting(u"org.gnome.system.proxy.http"_s, u"port"_s), u"10808"_s,
                                      30000);
            QCOMPARE(gsetting(u"org.gnome.system.proxy"_s, u"mode"_s), u"'manual'"_s);
            QVERIFY(!cores().isEmpty());
            QVERIFY(readAll(log).contains(u"/ssr/ssr-line/v2rayConfig/"_s));
            QVERIFY2(QRegularExpression(u"ssr-line/v2rayConfig/\\d+/2"_s).match(readAll(log)).hasMatch(),
                     "connected in the stored mode (global)");
            QTRY_VERIFY_WITH_TIMEOUT(
                toolTip(item).contains(u"已连接"_s) && toolTip(item).endsWith(u"（全局代理）"_s), 10000);
            // A request through the client's core reaches a local server.
            QNetworkAccessManager manager;
            manager.setProxy(
                QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, MyHomePageState::kLocalProxyPort));
            QNetworkReply *answer =
                manager.get(QNetworkRequest(QUrl(u"http://127.0.0.1:%1/autostart"_s.arg(m_target.port()))));
            QSignalSpy finished(answer, &QNetworkReply::finished);
            QVERIFY(finished.wait(20000));
            QCOMPARE(answer->error(), QNetworkReply::NoError);
            answer->deleteLater();
            QVERIFY(m_notifications->shown().size() == messagesBefore);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(m_notifications->shown().mid(messagesBefore),
                                      QStringList{u"Norvel加速器|"_s + told}, 30000);
            QTest::qWait(500);
            QCOMPARE(gsetting(u"org.gnome.system.proxy"_s, u"mode"_s), modeBefore);
            QVERIFY(cores().isEmpty());
            QVERIFY(!readAll(log).contains(u"v2rayConfig"_s));
        }
        QVERIFY(!ended());

        // Logoff ends it: the user's own proxy setting back, no core left.
        ::kill(client, SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(ended(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(gsetting(u"org.gnome.system.proxy"_s, u"mode"_s), modeBefore, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(cores(), QString(), 5000);
        QVERIFY(entry->disable().ok);
    }

private:
    QString toolTip(const QString &item) {
        QDBusMessage get = QDBusMessage::createMethodCall(item, u"/StatusNotifierItem"_s,
                                                          u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
        get << u"org.kde.StatusNotifierItem"_s << u"ToolTip"_s;
        QDBusPendingCall pending = m_panel.asyncCall(get, 5000);
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 6000))
            return {};
        return FakeStatusNotifierWatcher::toolTipTitle(
            pending.reply().arguments().value(0).value<QDBusVariant>().variant());
    }
};

QTEST_MAIN(TstE2eAutostart)
#include "tst_e2e_autostart.moc"
