#include "app/AutoStart.h"

#include "app/AppTray.h"
#include "app/MyApp.h"
#include "connection/AutoConnect.h"
#include "core/common/DebugLog.h"
#include "core/common/UserFeedback.h"
#include "ui/kit/Navigator.h"
#include "ui/screens/home/MyHomePage.h"
#include "ui/screens/home/ProxyRepair.h"
#include "ui/screens/tray/TrayController.h"

AutoStart::AutoStart(MyApp *root, AppTray *tray, PlatformServices &platform)
    : QObject(root), m_root(root), m_tray(tray), m_platform(platform), m_autoConnect(new AutoConnect(this)) {
    if (m_tray)
        m_tray->controller()->setAutoConnect(m_autoConnect);
    else
        connect(m_autoConnect, &AutoConnect::notice, this,
                [](const QString &text) { UserFeedback::current()->showError(text); });
}

void AutoStart::begin() {
    DebugLog::write(inTray() ? QStringLiteral("开机自动启动：在托盘中等待") : QStringLiteral("开机自动启动"));
    connect(m_root->navigator(), &Navigator::topChanged, this, &AutoStart::followHome);
    // Nobody sees a splash in the tray; the home screen (or the login screen) comes at once.
    if (inTray())
        m_root->skipSplash();
    followHome();
    m_autoConnect->start();
}

void AutoStart::followHome() {
    m_autoConnect->setState(m_root->homeState());
    // A proxy left by a crash would cut the user off for as long as nobody opens the window: the check the
    // home screen makes when it is first shown runs now.
    MyHomePage *home = m_root->home();
    if (!inTray() || m_staleProxyChecked || !home || home->isVisible())
        return;
    m_staleProxyChecked = true;
    ProxyRepair::clearStaleProxy(home, m_platform, home->state());
}
