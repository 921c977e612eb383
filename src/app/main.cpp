#include "AppFeedback.h"
#include "AppWindow.h"
#include "Fonts.h"
#include "MyApp.h"
#include "PlatformServices.h"
#include "SingleInstance.h"
#include "Style.h"
#include "api/Api.h"
#include "connection/V2rayUtil.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Until the home screen is registered, the client opens on an empty page in the home colours.
QWidget *emptyHome() {
    auto *page = new QWidget;
    page->setObjectName(u"emptyHome"_s);
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(u"#emptyHome { background: %1; }"_s.arg(QColor::fromRgba(Style::kGrayColor).name()));
    auto *title = new QLabel(u"Norvel加速器"_s, page);
    title->setFont(Fonts::display(Style::kTitleFontSize + 5, QFont::Bold));
    title->setStyleSheet(u"color: %1;"_s.arg(QColor::fromRgba(Style::kYellowColor).name()));
    auto *column = new QVBoxLayout(page);
    column->addWidget(title, 0, Qt::AlignHCenter | Qt::AlignTop);
    return page;
}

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
    window.setWindowIcon(QIcon(u":/assets/icon.png"_s));
    window.bringToFront();
}

void registerScreens() {
    MyApp::setHomeFactory(&emptyHome);
    // Screens add their routes here: "/login", "/serverList", "/admin".
}
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Norvel加速器"_s);
    QApplication::setOrganizationName(u"Norvel"_s);
    Fonts::load();

    // One set of platform facilities for the whole run: the system proxy, the core and the host channel
    // must not be driven from two places.
    const std::unique_ptr<PlatformServices> platform = PlatformServices::createDefault();
    V2rayUtil::install(platform->hostChannel.get());

    std::unique_ptr<AppWindow> window;
    std::unique_ptr<AppFeedback> feedback;
    SingleInstance instance(SingleInstance::defaultKey());
    QObject::connect(&instance, &SingleInstance::activationRequested, &app, [&window] {
        if (window)
            window->bringToFront();
    });
    instance.start([&](SingleInstance::Role role) {
        if (role == SingleInstance::Role::Secondary) {
            QCoreApplication::exit(0);
            return;
        }
        window = std::make_unique<AppWindow>();
        prepareWindow(*window);
        Api::initBaseUrl(); // not awaited: the splash screen gives it time
        registerScreens();
        auto *root = new MyApp(window.get());
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(root);
        feedback = std::make_unique<AppFeedback>(root);
        UserFeedback::install(feedback.get());
    });
    const int status = QApplication::exec();
    UserFeedback::install(nullptr);
    V2rayUtil::install(nullptr);
    return status;
}
