#pragma once

#include "connection/CoreWatchdog.h"
#include "connection/PortWaiter.h"
#include "platform/core/CoreProcess.h"
#include "platform/proxy/SystemProxy.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

struct BaseResponse;
class ConfigSecrets;
class PlatformServices;

// The connection controller of the home screen: turns the stored line and the proxy mode into a running
// core and a system proxy pointing at it, and undoes both. The home screen presses the power button
// through pressBtn() and repaints on changed().
class MyHomePageState : public QObject {
    Q_OBJECT
public:
    static constexpr int kSmartMode = 1;
    static constexpr int kGlobalMode = 2;
    static inline const QString kLocalProxyHost = SystemProxy::kClientHost;
    static constexpr quint16 kLocalProxyPort = SystemProxy::kClientPort;

    // How long the core gets to accept on the local port, how often that is tried, and how long the
    // connected look stays after a disconnect was asked for.
    struct Timing {
        int portPollMs = 2;
        int portGiveUpMs = 8000;
        int disconnectDelayMs = 1000;
        // Where readiness is probed; 0 is the port the core listens on. Only tests move it.
        quint16 probePort = 0;
    };

    static inline const QString kNoLineToast = QStringLiteral("请先选择加速线路！");
    static inline const QString kFetchingOverlay = QStringLiteral("正在获取线路信息中...");
    static inline const QString kDisconnectOverlay = QStringLiteral("正在清除缓存...");
    static inline const QString kConfigInvalidToast = QStringLiteral("线路配置无效，请稍后重试");
    static inline const QString kConfigWriteFailedToast = QStringLiteral("无法保存线路配置，连接失败");
    static inline const QString kCoreStartFailedToast = QStringLiteral("加速核心启动失败，请稍后重试");
    static inline const QString kProxySetFailedToast = QStringLiteral("设置系统代理失败，连接已取消");
    static inline const QString kConnectionEndedToast = QStringLiteral("加速核心已退出，连接已断开");
    static inline const QString kProxyClearFailedToast =
        QStringLiteral("清除系统代理失败，请手动关闭系统代理");
    // %1 the port, %2 the program that holds it.
    static inline const QString kPortTakenByToast =
        QStringLiteral("端口%1已被其他程序（%2）占用，请关闭该程序后重试");
    static inline const QString kPortTakenToast =
        QStringLiteral("端口%1已被其他程序占用，请关闭该程序后重试");
    // The offer beside the taken-port message, and what the home screen and the tray show while the core
    // listens elsewhere (%1 the port).
    static inline const QString kUseOtherPortButton = QStringLiteral("改用其他端口");
    static inline const QString kMovedPortNote = QStringLiteral("已改用端口 %1");
    static inline const QString kNoFreePortToast =
        QStringLiteral("端口10809至10899均已被其他程序占用，无法改用其他端口");
    static inline const QString kConfigPortToast =
        QStringLiteral("线路配置无法改用其他端口，请关闭占用端口10808的程序后重试");
    static inline const QString kPortReservedToast =
        QStringLiteral("端口%1被系统保留，无法启动加速。可在管理员命令提示符中运行 net stop winnat 和 net "
                       "start winnat 后重试");
    static inline const QString kCoreMissingToast =
        QStringLiteral("加速核心文件缺失：%1。可能被杀毒软件隔离，请恢复该文件后重试");
    static inline const QString kCoreFailedWithLineToast = QStringLiteral("加速核心启动失败：%1");
    static inline const QString kCoreUnresponsiveToast = QStringLiteral("加速核心无响应，已断开加速");
    static inline const QString kProxyReappliedToast = QStringLiteral("已重新设置系统代理");
    static inline const QString kProxyReapplyFailedToast = QStringLiteral("重新设置系统代理失败，请稍后重试");
    // The core's line in a toast, and a program's name.
    static constexpr qsizetype kMaxCoreLineChars = 200;
    static constexpr qsizetype kMaxProgramNameChars = 60;

    // `platform` must outlive the state.
    explicit MyHomePageState(PlatformServices &platform, QObject *parent = nullptr);
    ~MyHomePageState() override;

    bool isConnected() const { return m_isConnected; }
    // True while a connect, a disconnect or the close clean-up runs; presses are ignored meanwhile.
    bool isBusy() const { return m_phase != Phase::Idle; }
    // A connect has read the stored line and mode, or is about to: a change now would not be the one used.
    bool isConnecting() const { return m_phase == Phase::Connecting; }
    // The core started by the last successful start; replaced by each start, never cleared.
    CoreProcess *ssProcess() const { return m_ssProcess; }
    int v2rayType() const { return m_v2rayType; }
    // The local port of the connection that is up or being made: kLocalProxyPort, or the alternative the
    // core was moved to because another program holds kLocalProxyPort.
    quint16 localPort() const { return m_localPort; }
    // The user's choice: kept in the store for the next home screen and the next start.
    void setV2rayType(int mode);

    void pressBtn();
    // The answer to otherPortOffered(): connects again with the core on the first free alternative port,
    // which the next connects keep while another program holds kLocalProxyPort.
    void useOtherPort();
    void getV2rayInfoAndOpen();
    void getV2rayConfig(const QString &lineId, int mode);
    // The start action for a configuration reply of status 200.
    void startV2ray(const BaseResponse &response);
    void closeVpn(std::function<void()> done);
    void killV2ray(std::function<void()> done);

    // Before the window closes: ends every core by name, then clears the proxy. `done(false)` means the
    // proxy could not be cleared and the window should stay open.
    void cleanUpBeforeClose(std::function<void(bool cleared)> done);

    // The screen that shows the connection is going (logout, an expired session). A connection that is up,
    // or a connect that has asked for a core, ends as a press ends it (overlay, proxy cleared, core ended
    // after the delay); a connect that has not got that far is given up. `done` runs afterwards, at once
    // when there is nothing to end, and after a disconnect or clean-up that is already under way.
    void endConnection(std::function<void()> done);
    // For a screen that is being destroyed: the state leaves it for the application, ends the connection and
    // deletes itself once nothing it started can still answer.
    void endConnectionAndDispose();
    // For the end of the process (ExitCleanup): a connection that is up or under way ends before this
    // returns, the core killed and the proxy cleared; so does a clear of the proxy still under way. False
    // when the proxy could not be cleared.
    bool endNow();

    // Points the system proxy at the core again after another program changed it, without taking that
    // program's setting for the user's own. Only while connected.
    void reapplyProxy();

    void setTimingForTests(const Timing &timing) { m_timing = timing; }
    // The core's health probe while connected, and whether it and the watch on the proxy setting run at all.
    void setWatchingForTests(const CoreWatchdog::Timing &timing, bool watching = true) {
        m_watchdogTiming = timing;
        m_watchWhileConnected = watching;
    }

signals:
    // Anything the home screen shows changed: the connected flag or the busy state.
    void changed();
    // While connected, another program pointed the system proxy elsewhere; once per change.
    void proxyChangedElsewhere();
    // A connect was refused or failed, or the connection ended on its own; `toast` is what the user was
    // shown in the window, for a user who is not looking at it.
    void failureShown(const QString &toast);
    // A connect failed because another program holds kLocalProxyPort; `message` names it. The screen offers
    // useOtherPort() beside it. failureShown() comes with it.
    void otherPortOffered(const QString &message);

private:
    enum class Phase { Idle, Connecting, Disconnecting, Closing };

    void readStoredMode();

    void checkLocalPort(const QString &config);
    void moveToOtherPort(const QString &config);
    void offerOtherPort(const QString &message, const QString &detail);
    void launchCore(const QString &config, quint16 port);
    quint16 probePort() const { return m_timing.probePort ? m_timing.probePort : m_localPort; }
    void adoptCore(CoreProcess *process, int attempt, const ConfigSecrets &secrets);
    void waitForCore(int attempt);
    void setSystemProxy(int attempt);
    void onCoreExited(CoreProcess *process, int exitCode);
    void failConnecting(const QString &toast, const QString &detail);
    // A connection that was up ends without the user: proxy cleared, core ended, the user told.
    void dropConnection(const QString &toast, const QString &detail);
    void updateWatching();
    static QString withoutSecrets(CoreProcess *process, const QString &text);
    QString coreErrorLine(CoreProcess *process) const;
    void finishConnecting();
    void clearProxyInBackground(std::function<void()> cleared = {});
    void startGuard();
    void releaseGuard(int writesBeforeClear, const PlatformResult &cleared);
    void removeConfigFile();
    void setPhase(Phase phase);
    void answered();
    QString lastWords(CoreProcess *process) const;

    PlatformServices &m_platform;
    Timing m_timing;
    bool m_isConnected = false;
    int m_v2rayType = kSmartMode;
    // A choice made before the stored mode was read wins over it.
    bool m_modeChosen = false;
    quint16 m_localPort = kLocalProxyPort;
    // The attempt that useOtherPort() started: it moves to an alternative without asking again.
    int m_otherPortAttempt = 0;
    QPointer<CoreProcess> m_ssProcess;
    // The attempt that started m_ssProcess: an earlier core ending during a new attempt is no failure of it.
    int m_ssProcessAttempt = 0;
    Phase m_phase = Phase::Idle;
    // Each connect attempt has a number; answers that belong to an earlier one are dropped.
    int m_attempt = 0;
    QPointer<PortWaiter> m_portWaiter;
    // The attempt that last asked for a core: from then on a given-up connect has something to undo.
    int m_coreAskedAttempt = 0;
    // Starts, sets and clears whose answers are still to come; a disposed state waits for them.
    int m_pendingAnswers = 0;
    bool m_disposeWhenQuiet = false;
    QList<std::function<void()>> m_whenIdle;
    // The configuration file holds the line's credentials: it goes once the core it was written for has
    // ended. Each write has a number, so that a late answer never removes a newer file.
    int m_configWrites = 0;
    QPointer<CoreProcess> m_configCore;
    CoreWatchdog::Timing m_watchdogTiming;
    bool m_watchWhileConnected = true;
    // Alive while connected.
    QPointer<CoreWatchdog> m_watchdog;
    QPointer<QObject> m_proxyGuard;
    // Writes of the client's setting asked for so far; a clear asked for after the last one ends the guard.
    int m_proxyWrites = 0;
};
