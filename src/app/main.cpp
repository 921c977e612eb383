#include "app/AppFeedback.h"
#include "app/AppNames.h"
#include "app/AppTray.h"
#include "app/AutoStart.h"
#include "app/ExitGuard.h"
#include "app/GuardRun.h"
#include "app/HostMessages.h"
#include "app/MyApp.h"
#include "app/RemoveUserDataRun.h"
#include "app/RestoreProxyRun.h"
#include "app/SingleInstance.h"
#include "connection/HostMessageReceiver.h"
#include "connection/V2rayUtil.h"
#include "core/api/Api.h"
#include "core/common/DebugLog.h"
#include "platform/PlatformServices.h"
#include "platform/session/ParentConsole.h"
#include "platform/session/SetupMarker.h"
#include "ui/kit/AppWindow.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Navigator.h"
#include "ui/kit/Style.h"
#include "ui/screens/admin/AdminPage.h"
#include "ui/screens/home/MyHomePage.h"
#include "ui/screens/lines/ServerListPage.h"
#include "ui/screens/log/LogPage.h"
#include "ui/screens/login/LoginPage.h"
#include "ui/screens/settings/SettingsPage.h"
#include "ui/screens/store/OrderHandOff.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
void prepareWindow(AppWindow &window) {
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available =
        screen ? screen->availableGeometry() : QRect(0, 0, Style::kWindowWidth, Style::kWindowHeight);
    // On a screen lower than the window the title bar would be out of reach.
    const QSize size(Style::kWindowWidth, qMin(Style::kWindowHeight, available.height()));
    window.resize(size);
    window.move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    window.setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    window.setWindowTitle(u"Norvel加速器"_s);
}

void registerScreens(PlatformServices &platform) {
    Navigator::registerRoute(Navigator::kHomeRoute, [&platform] { return new MyHomePage(platform); });
    Navigator::registerRoute(u"/login"_s, [&platform] { return new LoginPage(platform); });
    Navigator::registerRoute(u"/serverList"_s, [] { return new ServerListPage; });
    Navigator::registerRoute(u"/admin"_s, [] { return new AdminPage; });
    Navigator::registerRoute(HostMessages::kLogRoute, [] { return new LogPage; });
    Navigator::registerRoute(SettingsPage::kRoute, [&platform] { return new SettingsPage(platform); });
}

struct StartArguments {
    // "--route NAME" opens a named route over the home screen once the splash is gone, for testing; the
    // administrator page has no control that leads to it.
    QString route;
    // The system started the client at logon.
    bool autostart = false;
};

StartArguments startArguments() {
    QCommandLineParser parser;
    const QCommandLineOption route(u"route"_s, u"Route opened after the splash screen."_s, u"name"_s);
    const QCommandLineOption autostart(LaunchAtLogin::kOption.mid(2), u"Started at logon."_s);
    parser.addOptions({route, autostart});
    (void)parser.parse(QCoreApplication::arguments()); // unknown arguments are no reason not to start
    return {parser.value(route), parser.isSet(autostart)};
}

void openRouteAfterSplash(MyApp *root, const QString &route) {
    if (route.isEmpty())
        return;
    // Over the first home screen: the one after the splash, or after the login when no session is stored.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(root->navigator(), &Navigator::topChanged, root,
                                   [root, route, connection](QWidget *top) {
                                       if (!qobject_cast<MyHomePage *>(top))
                                           return;
                                       QObject::disconnect(*connection);
                                       root->navigator()->pushNamed(route);
                                   });
}
} // namespace

int main(int argc, char **argv) {
    if (RestoreProxyRun::requested(argc, argv))
        return RestoreProxyRun::run(argc, argv);
    if (RemoveUserDataRun::requested(argc, argv))
        return RemoveUserDataRun::run(argc, argv);
    if (GuardRun::requested(argc, argv))
        return GuardRun::run(argc, argv);
    ParentConsole::attach(); // before anything is written
    QApplication app(argc, argv);
    AppNames::apply();
    ExitGuard::install(app);
    // Only what the splash screen needs comes before its first frame; see MyApp::firstFrameShown.
    Fonts::prepare();
    const StartArguments arguments = startArguments();

    // One set of platform facilities for the whole run: the system proxy, the core and the host channel
    // must not be driven from two places.
    const std::unique_ptr<PlatformServices> platform = PlatformServices::createDefault();
    // The client is the whole desktop program: its host messages are for itself.
    HostMessageReceiver host(*platform->hostChannel);
    V2rayUtil::install(&host);
    OrderHandOff::install(platform->urlOpener.get());

    std::unique_ptr<AppWindow> window;
    std::unique_ptr<AppFeedback> feedback;
    SingleInstance instance(SingleInstance::defaultKey());
    instance.start([&](SingleInstance::Role role) {
        if (role != SingleInstance::Role::Primary) {
            // A start that could not make sure it is the only client ends rather than run as a second one.
            QCoreApplication::exit(role == SingleInstance::Role::Secondary ? 0 : 1);
            return;
        }
        // The installer and the uninstaller must not replace or remove the files of a running client.
        if (const PlatformResult marker = SetupMarker::hold(); !marker.ok)
            DebugLog::write(u"⚠️ 安装程序将无法得知客户端正在运行："_s + marker.error);
        window = std::make_unique<AppWindow>();
        instance.serve(window.get());
        prepareWindow(*window);
        Api::initBaseUrl(); // not awaited: the splash screen gives it time
        registerScreens(*platform);
        auto *root = new MyApp(window.get());
        // Decoding the large icon would delay the splash screen.
        QObject::connect(root, &MyApp::firstFrameShown, window.get(),
                         [w = window.get()] { w->setWindowIcon(QIcon(u":/assets/icon.png"_s)); });
        openRouteAfterSplash(root, arguments.route);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(root);
        feedback = std::make_unique<AppFeedback>(root);
        UserFeedback::install(feedback.get());
        HostMessages::receive(host, root);
        AppTray *tray = AppTray::create(window.get(), root);
        AutoStart *autoStart = arguments.autostart ? new AutoStart(root, tray, *platform) : nullptr;
        if (!autoStart || !autoStart->inTray())
            window->bringToFront();
        if (autoStart)
            autoStart->begin();
        // A client that was moved since the entry was written is started from where it is now.
        QObject::connect(root, &MyApp::firstFrameShown, root, [&platform] {
            if (!platform->launchAtLogin)
                return;
            const PlatformResult followed = platform->launchAtLogin->followClient();
            if (!followed.ok)
                DebugLog::write(u"❌ 错误: "_s + followed.error);
        });
    });
    const int status = QApplication::exec();
    UserFeedback::install(nullptr);
    OrderHandOff::install(nullptr);
    V2rayUtil::install(nullptr);
    return status;
}
