#include "MyApp.h"

#include "DragScrolling.h"
#include "Fonts.h"
#include "LoadingOverlay.h"
#include "Navigator.h"
#include "SplashScreen.h"
#include "Style.h"
#include "common/DebugLog.h"

#include <QApplication>
#include <QPalette>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
QHash<QString, MyApp::ScreenFactory> &routes() {
    static QHash<QString, MyApp::ScreenFactory> table;
    return table;
}
MyApp::ScreenFactory &homeFactory() {
    static MyApp::ScreenFactory factory;
    return factory;
}

void applyTheme() {
    QPalette palette = QApplication::palette();
    const QColor yellow = QColor::fromRgba(Style::kYellowColor);
    palette.setColor(QPalette::Highlight, yellow);
    palette.setColor(QPalette::HighlightedText, QColor::fromRgba(Style::kNearBlackColor));
    palette.setColor(QPalette::Link, QColor::fromRgba(Style::kAmberColor));
    QApplication::setPalette(palette);
}
} // namespace

void MyApp::registerRoute(const QString &name, ScreenFactory factory) {
    routes().insert(name, std::move(factory));
}

void MyApp::setHomeFactory(ScreenFactory factory) {
    homeFactory() = std::move(factory);
}

QWidget *MyApp::buildRoute(const QString &name) {
    const auto it = routes().constFind(name);
    return it != routes().constEnd() && *it ? (*it)() : nullptr;
}

MyApp::MyApp(QWidget *parent, int splashMs) : QWidget(parent) {
    setObjectName(u"myApp"_s);
    if (window() != this || parent)
        window()->setWindowTitle(u"Norvel加速器"_s);
    // The icon fonts wait until the splash is on the screen.
    Fonts::prepare();
    applyTheme();
    DragScrolling::install();

    m_navigator = new Navigator(this);
    m_navigator->setRouteBuilder(&MyApp::buildRoute);
    m_overlay = new LoadingOverlay(this);

    auto *splash = new SplashScreen(splashMs >= 0 ? splashMs : Style::kSplashDurationMs);
    connect(splash, &SplashScreen::timeUp, this, &MyApp::showHome);
    connect(splash, &SplashScreen::firstFramePainted, this, &MyApp::finishStart);
    // A window that starts minimised paints nothing; its icon must not wait for that.
    QTimer::singleShot(kFinishStartAtLatestMs, this, &MyApp::finishStart);
    m_navigator->push(splash);
    m_navigator->setFocus();
}

MyApp *MyApp::of(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *app = qobject_cast<MyApp *>(const_cast<QWidget *>(w)))
            return app;
    }
    return widget ? widget->window()->findChild<MyApp *>() : nullptr;
}

void MyApp::finishStart() {
    if (m_started)
        return;
    m_started = true;
    Fonts::load();
    emit firstFrameShown();
}

void MyApp::showHome() {
    QWidget *home = homeFactory() ? homeFactory()() : nullptr;
    if (!home) {
        DebugLog::write(u"没有首页可以显示"_s);
        return;
    }
    m_navigator->replaceAll(home, Navigator::Transition::Scale);
    // The home screen cannot be left by going back.
    m_navigator->setBackGuard(home, [] { return false; });
    m_navigator->setFocus();
}

void MyApp::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_navigator->setGeometry(rect());
}
