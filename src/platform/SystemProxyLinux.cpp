/*
 * Changes the desktop's proxy by two routes: GNOME settings written in-process, and KDE's
 * kioslaverc edited through kwriteconfig commands. set() and clear() hand apply() one action for
 * each route. apply() picks the routes from XDG_CURRENT_DESKTOP and from what is installed, runs
 * GNOME first and goes on to KDE only when that succeeded. Nothing is remembered between calls, so
 * the choice is made afresh each time.
 */
#include "SystemProxyLinux.h"

#include "GnomeProxySettings.h"

#include <QStandardPaths>
#include <QTimer>

using Command = CommandRunner::Command;

namespace {
const QString kKioConfig = QStringLiteral("kioslaverc");
const QString kKioGroup = QStringLiteral("Proxy Settings");

Command kdeKey(const QString &kwriteconfig, const QString &key, const QString &value) {
    // kwriteconfig writes one key per run, so each setting needs a command of its own.
    return {kwriteconfig,
            {QStringLiteral("--file"), kKioConfig, QStringLiteral("--group"), kKioGroup,
             QStringLiteral("--key"), key, value}};
}

// Running KDE programs read kioslaverc again on this signal.
Command kdeReparse() {
    return {QStringLiteral("dbus-send"),
            {QStringLiteral("--type=signal"), QStringLiteral("/KIO/Scheduler"),
             QStringLiteral("org.kde.KIO.Scheduler.reparseSlaveConfiguration"), QStringLiteral("string:")}};
}

QString kwriteconfigProgram() {
    // The newer tool wins when both are installed; an empty result means neither is on the PATH.
    for (const QString &name : {QStringLiteral("kwriteconfig6"), QStringLiteral("kwriteconfig5")}) {
        if (!QStandardPaths::findExecutable(name).isEmpty())
            return name;
    }
    return {};
}

PlatformResult failureOf(const QString &desktop, const CommandResult &result) {
    return PlatformResult::failure(desktop + QStringLiteral(" proxy setting failed: ") +
                                   result.failureText());
}
} // namespace

std::unique_ptr<SystemProxy> SystemProxy::create() {
    return std::make_unique<SystemProxyLinux>();
}

SystemProxyLinux::Desktop SystemProxyLinux::desktopFromEnvironment() {
    const QStringList names =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper().split(u':', Qt::SkipEmptyParts);
    // The first recognised name decides: "ubuntu:GNOME" is split into UBUNTU, which is passed
    // over, and GNOME, which gives Desktop::Gnome.
    for (const QString &name : names) {
        if (name == QLatin1String("KDE"))
            return Desktop::Kde;
        // These desktops read the GNOME proxy schema.
        if (name == QLatin1String("GNOME") || name == QLatin1String("UNITY") ||
            name == QLatin1String("BUDGIE") || name == QLatin1String("X-CINNAMON") ||
            name == QLatin1String("CINNAMON") || name == QLatin1String("PANTHEON") ||
            name == QLatin1String("MATE"))
            return Desktop::Gnome;
    }
    // Also the answer when the variable is unset or empty, as the list then has no names.
    return Desktop::Unknown;
}

QList<Command> SystemProxyLinux::kdeSetCommands(const QString &kwriteconfig, const QString &host,
                                                quint16 port) {
    // kioslaverc writes a proxy as "scheme://host port".
    const QString address = QStringLiteral("http://%1 %2").arg(host).arg(port);
    return {
        kdeKey(kwriteconfig, QStringLiteral("httpProxy"), address),
        kdeKey(kwriteconfig, QStringLiteral("httpsProxy"), address),
        kdeKey(kwriteconfig, QStringLiteral("NoProxyFor"), QStringLiteral("localhost,127.0.0.1,::1")),
        kdeKey(kwriteconfig, QStringLiteral("ProxyType"), QStringLiteral("1")),
        kdeReparse(),
    };
}

QList<Command> SystemProxyLinux::kdeClearCommands(const QString &kwriteconfig) {
    // Only the switch changes; addresses from an earlier set stay in the file.
    return {kdeKey(kwriteconfig, QStringLiteral("ProxyType"), QStringLiteral("0")), kdeReparse()};
}

void SystemProxyLinux::set(const QString &host, quint16 port, QObject *context, Done done) {
    // Host and port are captured by value because the GNOME step runs on a later turn, when the
    // caller's references may be gone.
    apply([host, port]() { return GnomeProxySettings::set(host, port); },
          [host, port](const QString &kw) { return kdeSetCommands(kw, host, port); }, context,
          std::move(done));
}

void SystemProxyLinux::clear(QObject *context, Done done) {
    apply(
        &GnomeProxySettings::clear, [](const QString &kw) { return kdeClearCommands(kw); }, context,
        std::move(done));
}

void SystemProxyLinux::apply(std::function<PlatformResult()> gnome,
                             std::function<QList<Command>(QString)> kde, QObject *context, Done done) {
    const Desktop desktop = desktopFromEnvironment();
    const QString kwriteconfig = kwriteconfigProgram();
    // A recognised desktop gets its own route only. An unknown one gets each route that is
    // available: with the GNOME schemas and kwriteconfig5 both installed, both settings are
    // written.
    const bool unknown = desktop == Desktop::Unknown;
    const bool doGnome = desktop == Desktop::Gnome || (unknown && GnomeProxySettings::installed());
    const bool doKde = desktop == Desktop::Kde || (unknown && !kwriteconfig.isEmpty());

    // Only an unknown desktop can end here, since a recognised one has its flag set whatever is
    // installed.
    if (!doGnome && !doKde) {
        if (done)
            done(PlatformResult::failure(
                QStringLiteral("no desktop proxy setting found (neither the GNOME proxy schemas "
                               "nor kwriteconfig is installed)")));
        return;
    }
    // Without this check the sequence would begin with a command that has an empty program name.
    if (desktop == Desktop::Kde && kwriteconfig.isEmpty()) {
        if (done)
            done(PlatformResult::failure(
                QStringLiteral("KDE proxy setting failed: kwriteconfig6/kwriteconfig5 "
                               "is not installed")));
        return;
    }

    // GNOME first, then KDE; the first failure is the answer, so a failure is never hidden by a success.
    auto runKde = [kde, kwriteconfig, doKde, context, done]() {
        // Reached only after GNOME succeeded, so with no KDE part that success is the whole
        // answer.
        if (!doKde) {
            if (done)
                done(PlatformResult::success());
            return;
        }
        // The reparse signal is part of the sequence: if dbus-send fails, the answer is a failure
        // although the keys are already written.
        CommandRunner::runSequence(kde(kwriteconfig), context, [done](const CommandResult &result) {
            if (done)
                done(result.succeeded() ? PlatformResult::success()
                                        : failureOf(QStringLiteral("KDE"), result));
        });
    };
    if (!doGnome) {
        runKde();
        return;
    }
    // In-process, yet answered on a later turn like every other platform call.
    QTimer::singleShot(0, context, [gnome, runKde, done]() {
        // If the context is destroyed before this turn, nothing is written and no answer is given.
        const PlatformResult result = gnome();
        // A GNOME failure ends the operation here, with kioslaverc untouched.
        if (!result.ok) {
            if (done)
                done(PlatformResult::failure(QStringLiteral("GNOME proxy setting failed: ") + result.error));
            return;
        }
        runKde();
    });
}
