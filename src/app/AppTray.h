#pragma once

#include <QObject>

class AppWindow;
class MyApp;
class TrayController;
class TrayIcon;

// The client's tray icon for as long as it runs, tied to the main window and to the home screen the root
// shows.
class AppTray : public QObject {
    Q_OBJECT
public:
    // Null when the desktop has no notification area.
    static AppTray *create(AppWindow *window, MyApp *root);

    // Takes `icon` over.
    AppTray(TrayIcon *icon, AppWindow *window, MyApp *root);

    TrayIcon *icon() const { return m_icon; }
    TrayController *controller() const { return m_controller; }

private:
    void followHome();

    MyApp *m_root;
    TrayIcon *m_icon;
    TrayController *m_controller;
};
