/*
 * Builds the tray icon and its controller under the root, if the desktop has a notification area.
 * The controller reaches the window through hooks, and gets the home state again each time the
 * navigator's top screen changes.
 */
#include "app/AppTray.h"

#include "app/MyApp.h"
#include "ui/kit/AppWindow.h"
#include "ui/kit/Navigator.h"
#include "ui/screens/tray/SystemTrayIcon.h"
#include "ui/screens/tray/TrayController.h"

#include <QPointer>

AppTray *AppTray::create(AppWindow *window, MyApp *root) {
    if (!SystemTrayIcon::isAvailable())
        return nullptr;
    return new AppTray(new SystemTrayIcon, window, root);
}

AppTray::AppTray(TrayIcon *icon, AppWindow *window, MyApp *root) : QObject(root), m_root(root), m_icon(icon) {
    m_icon->setParent(this);
    const QPointer<AppWindow> w(window);
    TrayController::Window hooks;
    hooks.bringToFront = [w] {
        if (w)
            w->bringToFront();
    };
    // The window's own close request: its confirm is shown in the window, so the window comes up first.
    hooks.requestClose = [w] {
        if (!w)
            return;
        w->bringToFront();
        w->close();
    };
    // A minimized window still counts as visible in Qt, so that is asked separately; a destroyed
    // window is not seen.
    hooks.isSeen = [w] { return w && w->isVisible() && !w->isMinimized() && w->isActiveWindow(); };
    m_controller = new TrayController(*m_icon, std::move(hooks), this);
    connect(root->navigator(), &Navigator::topChanged, this, &AppTray::followHome);
    // The signal tells of later changes only; this call covers the screen already on top.
    followHome();
    m_icon->show();
}

void AppTray::followHome() {
    m_controller->setState(m_root->homeState());
}
