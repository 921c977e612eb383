#include "ui/screens/home/WindowCloseHandler.h"

#include "connection/MyHomePageState.h"
#include "core/common/AppCommon.h"
#include "core/common/DebugLog.h"
#include "core/common/UserFeedback.h"
#include "ui/kit/AppWindow.h"

#include <QEvent>
#include <QWidget>

WindowCloseHandler::WindowCloseHandler(QWidget *home, MyHomePageState &state)
    : QObject(home), m_home(home), m_state(&state) {
    home->installEventFilter(this);
    if (home->isVisible())
        subscribe();
}

// A home screen that goes while its clean-up runs leaves the window open: the client is not ending.
WindowCloseHandler::~WindowCloseHandler() {
    if (m_cleaning && m_endingWindow)
        m_endingWindow->setEnding(false);
}

bool WindowCloseHandler::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_home && event->type() == QEvent::Show && !m_subscribed)
        subscribe();
    return QObject::eventFilter(watched, event);
}

void WindowCloseHandler::subscribe() {
    AppWindow *window = AppWindow::of(m_home);
    if (!window)
        return;
    m_subscribed = true;
    m_home->removeEventFilter(this);
    // The listener goes with this handler, that is with the home screen.
    window->addCloseListener(this, [this] { onWindowClose(); });
    window->setPreventClose(true);
}

void WindowCloseHandler::onWindowClose() {
    AppWindow *window = AppWindow::of(m_home);
    if (!window || !window->isPreventClose() || m_cleaning)
        return;
    AppCommon::confirm(m_home, kConfirmMessage, [this] { cleanUpAndClose(); });
}

void WindowCloseHandler::cleanUpAndClose() {
    if (m_cleaning || !m_state)
        return;
    m_cleaning = true;
    m_endingWindow = AppWindow::of(m_home);
    if (m_endingWindow)
        m_endingWindow->setEnding(true);
    UserFeedback::current()->showLoading(kCleaningOverlay);
    // Ends every core by name, also one left by an earlier screen or run, then clears the proxy.
    const QPointer<WindowCloseHandler> self(this);
    m_state->cleanUpBeforeClose([self](bool cleared) {
        if (self)
            self->closeWindow(cleared);
    });
}

void WindowCloseHandler::closeWindow(bool cleared) {
    m_cleaning = false;
    AppWindow *window = AppWindow::of(m_home);
    if (!cleared || !window) {
        if (m_endingWindow)
            m_endingWindow->setEnding(false);
        // The window stays so that the user learns the proxy is still set; another close request tries again.
        if (!cleared)
            UserFeedback::current()->showError(kClearFailedToast);
        return;
    }
    window->setPreventClose(false);
    window->destroyWindow();
}
