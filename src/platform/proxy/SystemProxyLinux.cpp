/*
 * Chooses the desktop backends for the Linux system proxy. The desktop named in the environment
 * decides first, and what is installed decides only when no known desktop is named. The choice is
 * worked out afresh on each backends() call, and an empty list comes with its reason in `error`.
 */
#include "platform/proxy/SystemProxyLinux.h"

#include "platform/proxy/GnomeProxyBackend.h"
#include "platform/proxy/GnomeProxySettings.h"
#include "platform/proxy/KdeProxyBackend.h"

#include <QStandardPaths>

namespace {
// Tries version 6 before 5 and returns the bare program name, not its full path; empty means
// neither was found.
QString kwriteconfigProgram() {
    for (const QString &name : {QStringLiteral("kwriteconfig6"), QStringLiteral("kwriteconfig5")}) {
        if (!QStandardPaths::findExecutable(name).isEmpty())
            return name;
    }
    return {};
}
} // namespace

std::unique_ptr<SystemProxy> SystemProxy::create() {
    return std::make_unique<SystemProxyLinux>();
}

SystemProxyLinux::SystemProxyLinux(QString savedPath) : RestoringSystemProxy(std::move(savedPath)) {}

SystemProxyLinux::Desktop SystemProxyLinux::desktopFromEnvironment() {
    const QStringList names =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper().split(u':', Qt::SkipEmptyParts);
    // The first recognised name wins and unknown ones are skipped: "ubuntu:GNOME" becomes UBUNTU,
    // GNOME and gives Gnome. An unset variable leaves no names and gives Unknown.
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
    return Desktop::Unknown;
}

// GNOME first, then KDE.
RestoringSystemProxy::Backends SystemProxyLinux::backends(QString &error) {
    const Desktop desktop = desktopFromEnvironment();
    const QString kwriteconfig = kwriteconfigProgram();
    const bool unknown = desktop == Desktop::Unknown;
    // A named GNOME-type desktop is taken without checking for its schemas. With an unknown
    // desktop both flags can be true, and then both backends are used.
    const bool doGnome = desktop == Desktop::Gnome || (unknown && GnomeProxySettings::installed());
    const bool doKde = desktop == Desktop::Kde || (unknown && !kwriteconfig.isEmpty());

    if (!doGnome && !doKde) {
        error = QStringLiteral("no desktop proxy setting found (neither the GNOME proxy schemas nor "
                               "kwriteconfig is installed)");
        return {};
    }
    // Only a desktop named KDE can get here without the tool, since an unknown one sets doKde only
    // when the tool was found.
    if (desktop == Desktop::Kde && kwriteconfig.isEmpty()) {
        error = QStringLiteral("KDE proxy setting failed: kwriteconfig6/kwriteconfig5 is not installed");
        return {};
    }
    Backends chosen;
    if (doGnome)
        chosen.push_back(std::make_shared<GnomeProxyBackend>());
    if (doKde)
        chosen.push_back(std::make_shared<KdeProxyBackend>(kwriteconfig));
    return chosen;
}
