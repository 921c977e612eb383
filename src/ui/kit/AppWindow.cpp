/*
 * Decides in closeEvent() whether a close request ends the window or is only passed to the
 * listeners. Each listener is tied to a context object through a weak pointer, so one whose
 * context has died is skipped and later dropped.
 */
#include "ui/kit/AppWindow.h"

#include <QCloseEvent>

using namespace Qt::StringLiterals;

AppWindow::AppWindow(QWidget *parent) : QWidget(parent) {
    setObjectName(u"appWindow"_s);
}

AppWindow *AppWindow::of(const QWidget *widget) {
    return widget ? qobject_cast<AppWindow *>(widget->window()) : nullptr;
}

void AppWindow::addCloseListener(QObject *context, std::function<void()> onCloseRequest) {
    m_listeners.append({context, std::move(onCloseRequest)});
}

void AppWindow::removeCloseListener(QObject *context) {
    m_listeners.removeIf([context](const Listener &l) { return l.context.isNull() || l.context == context; });
}

void AppWindow::destroyWindow() {
    // Set before close(), which runs closeEvent() before it returns.
    m_destroying = true;
    close();
}

void AppWindow::bringToFront() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void AppWindow::closeEvent(QCloseEvent *event) {
    if (m_destroying || !m_preventClose) {
        m_closed = true;
        event->accept();
        return;
    }
    event->ignore();
    m_listeners.removeIf([](const Listener &l) { return l.context.isNull(); });
    const auto listeners = m_listeners; // a listener may add or remove listeners
    for (const Listener &l : listeners) {
        // Tested again although dead entries were just removed: an earlier listener in this round
        // may have destroyed this context.
        if (l.context && l.onCloseRequest)
            l.onCloseRequest();
    }
}
