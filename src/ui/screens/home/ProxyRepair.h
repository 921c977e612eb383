#pragma once

#include <QString>

class MyHomePageState;
class PlatformServices;
class QWidget;

// The safeguards against a system proxy left pointing at a core that is gone.
class ProxyRepair {
public:
    static inline const QString kDialogTitle = QStringLiteral("IE代理配置");
    static inline const QString kDialogMessage =
        QStringLiteral("关机强制中断了代理后，系统可能无法正常上网，手动关闭代理，或者配置自动处理IE代理。");
    static inline const QString kDialogWarning = QStringLiteral("建议关闭杀毒软件后进行设置");
    static inline const QString kConfigureButton = QStringLiteral("配置");
    static inline const QString kConfiguredToast = QStringLiteral("IE代理配置成功！");
    static inline const QString kStaleProxyClearedToast = QStringLiteral("检测到失效的系统代理，已自动清除");
    static inline const QString kStaleProxyClearFailedToast =
        QStringLiteral("清除系统代理失败，请手动关闭系统代理");

    // Offers the logon script that switches the proxy off, as long as it is missing; one that is not this
    // build's is replaced.
    static void rmIEProxy(QWidget *screen, PlatformServices &platform);
    // Clears a system proxy that points at the local port while nothing accepts there.
    static void clearStaleProxy(QWidget *screen, PlatformServices &platform, MyHomePageState &state);
    // A repair in place that names the client's port from before a move is written again, so that it
    // repairs the port the client is on now. Nothing is offered where there is none.
    static void keepScriptCurrent(PlatformServices &platform);

    // Tests move the local port away from the one shared by the whole machine; 0 restores it.
    static void setLocalPortForTests(quint16 port);
};
