#include "ui/screens/home/ProxyRepair.h"

#include "connection/MyHomePageState.h"
#include "core/api/HttpUtils.h"
#include "core/common/DebugLog.h"
#include "core/common/UserFeedback.h"
#include "platform/PlatformServices.h"
#include "ui/kit/MessageDialog.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
quint16 g_localPort = 0;

// The client's port, or the one it moved to: 10808 is then another program's.
quint16 localPort(const SystemProxy &proxy) {
    return g_localPort ? g_localPort : proxy.clientPort();
}

// Only the setting this client makes counts as its own; a proxy the user chose is never touched.
bool pointsAtLocalCore(const SystemProxyState &proxy, quint16 port) {
    return proxy.known && proxy.enabled && proxy.host == MyHomePageState::kLocalProxyHost &&
           proxy.port == port;
}
} // namespace

void ProxyRepair::setLocalPortForTests(quint16 port) {
    g_localPort = port;
}

void ProxyRepair::rmIEProxy(QWidget *screen, PlatformServices &platform) {
    StartupRepair *repair = platform.startupRepair.get();
    if (!repair)
        return;
    DebugLog::write(u"开启自启动位置："_s + repair->folder());
    if (repair->isCurrent())
        return;
    // One of an earlier build or another install folder may switch the user's own proxy off at every logon
    // or run a client that is gone. The user chose the repair when it was placed: it is replaced, and
    // offered again only when that fails.
    if (repair->exists()) {
        const PlatformResult replaced = repair->write();
        if (replaced.ok) {
            DebugLog::write(u"已替换旧的开机修复脚本："_s + repair->scriptPath());
            return;
        }
        DebugLog::write(u"❌ 错误: "_s + replaced.error);
    }

    MessageDialog::Options o;
    o.iconPath = u":/assets/imgs/dialog/warning.png"_s;
    o.title = kDialogTitle;
    o.message = kDialogMessage;
    o.warning = kDialogWarning;
    o.cancelText = u"取消"_s;
    o.confirmText = kConfigureButton;
    // A refused write (security software guarding the folder) keeps the dialog up for another try.
    o.onConfirmPressed = [repair](MessageDialog &dialog) {
        const PlatformResult result = repair->write();
        if (!result.ok) {
            DebugLog::write(u"❌ 错误: "_s + result.error);
            return;
        }
        dialog.accept();
    };
    o.onConfirm = [] { UserFeedback::current()->showSuccess(kConfiguredToast); };
    MessageDialog::open(screen, std::move(o));
}

void ProxyRepair::keepScriptCurrent(PlatformServices &platform) {
    StartupRepair *repair = platform.startupRepair.get();
    if (!repair || !repair->exists() || repair->isCurrent())
        return;
    const PlatformResult written = repair->write();
    DebugLog::write(written.ok ? u"已更新开机修复脚本："_s + repair->scriptPath()
                               : u"❌ 错误: "_s + written.error);
}

void ProxyRepair::clearStaleProxy(QWidget *screen, PlatformServices &platform, MyHomePageState &state) {
    SystemProxy *proxy = platform.systemProxy.get();
    if (!proxy || state.isConnected() || state.isBusy())
        return;
    const QPointer<MyHomePageState> guard(&state);
    // The user may press the power button while this runs: from then on the proxy is the connect's.
    auto stillIdle = [guard] { return guard && !guard->isConnected() && !guard->isBusy(); };

    // Every place the client writes: a dial-up/VPN entry may still point at the dead port while the LAN
    // setting is off or the user's own.
    proxy->states(screen, [screen, proxy, stillIdle](const QList<SystemProxyState> &states) {
        if (states.isEmpty()) {
            DebugLog::write(u"无法读取系统代理设置，不作处理"_s);
            return;
        }
        const quint16 port = localPort(*proxy);
        const auto stale = std::find_if(states.begin(), states.end(), [port](const SystemProxyState &s) {
            return pointsAtLocalCore(s, port);
        });
        if (stale == states.end() || !stillIdle())
            return;
        HttpUtils::isIPAndPortReachable(
            stale->host, stale->port, screen, [screen, proxy, stillIdle](bool reachable) {
                if (reachable || !stillIdle())
                    return;
                DebugLog::write(u"系统代理指向的本地端口无人监听，清除系统代理"_s);
                proxy->clear(screen, [](const PlatformResult &result) {
                    if (!result.ok) {
                        DebugLog::write(u"❌ 错误: "_s + result.error);
                        UserFeedback::current()->showError(kStaleProxyClearFailedToast);
                        return;
                    }
                    UserFeedback::current()->showInfo(kStaleProxyClearedToast);
                });
            });
    });
}
