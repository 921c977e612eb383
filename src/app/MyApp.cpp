#include "app/MyApp.h"

#include "core/common/AppCommon.h"
#include "core/common/DebugLog.h"
#include "core/store/StoreKeys.h"
#include "ui/kit/DragScrolling.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/LoadingOverlay.h"
#include "ui/kit/Navigator.h"
#include "ui/kit/SplashScreen.h"
#include "ui/kit/Style.h"
#include "ui/screens/home/MyHomePage.h"

#include <QApplication>
#include <QPalette>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
void applyTheme() {
    QPalette palette = QApplication::palette();
    const QColor yellow = QColor::fromRgba(Style::kYellowColor);
    palette.setColor(QPalette::Highlight, yellow);
    palette.setColor(QPalette::HighlightedText, QColor::fromRgba(Style::kNearBlackColor));
    palette.setColor(QPalette::Link, QColor::fromRgba(Style::kAmberColor));
    QApplication::setPalette(palette);
}
} // namespace

MyApp::MyApp(QWidget *parent, int splashMs) : QWidget(parent) {
    setObjectName(u"myApp"_s);
    if (window() != this || parent)
        window()->setWindowTitle(u"Norvel加速器"_s);
    // The icon fonts wait until the splash is on the screen.
    Fonts::prepare();
    applyTheme();
    DragScrolling::install();

    m_navigator = new Navigator(this);
    m_overlay = new LoadingOverlay(this);

    auto *splash = new SplashScreen(splashMs >= 0 ? splashMs : Style::kSplashDurationMs);
    connect(splash, &SplashScreen::timeUp, this, &MyApp::leaveSplash);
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

void MyApp::leaveSplash() {
    if (m_leftSplash)
        return;
    m_leftSplash = true;
    showFirstScreen();
}

void MyApp::skipSplash() {
    leaveSplash();
}

MyHomePage *MyApp::home() const {
    for (QWidget *screen : m_navigator->screens()) {
        if (auto *found = qobject_cast<MyHomePage *>(screen))
            return found;
    }
    return nullptr;
}

MyHomePageState *MyApp::homeState() const {
    MyHomePage *found = home();
    return found ? &found->state() : nullptr;
}

void MyApp::showHome() {
    m_navigator->showHome();
}

// Without a session every request of the home screen would come back as an expired session, and "登录信息
// 已过期" would greet a user who never logged in: nothing that needs the session is sent before a login.
void MyApp::showFirstScreen() {
    AppCommon::getStorage(StoreKeys::kUserToken, this, [this](std::optional<QString> token) {
        if (token && !token->isEmpty())
            showHome();
        else
            m_navigator->replaceAllNamed(MyHomePage::kLoginRoute, Navigator::Transition::Scale);
    });
}

void MyApp::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_navigator->setGeometry(rect());
}
