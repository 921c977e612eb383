#pragma once

#include <QObject>
#include <QPointer>

class AppTray;
class AutoConnect;
class MyApp;
class PlatformServices;

// A start by the system at the user's logon (LaunchAtLogin::kOption): with a notification area the client
// waits in it without a window, and with "启动后自动连接" on it connects by itself once. What keeps it from
// connecting is told through the tray, or as a toast in the window when there is no tray.
class AutoStart : public QObject {
    Q_OBJECT
public:
    // `tray` is null when the desktop has no notification area; the window is then shown as at any start.
    AutoStart(MyApp *root, AppTray *tray, PlatformServices &platform);

    // Whether the window stays hidden.
    bool inTray() const { return m_tray != nullptr; }
    AutoConnect *autoConnect() const { return m_autoConnect; }

    void begin();

private:
    void followHome();

    MyApp *m_root;
    QPointer<AppTray> m_tray;
    PlatformServices &m_platform;
    AutoConnect *m_autoConnect;
    bool m_staleProxyChecked = false;
};
