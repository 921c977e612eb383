#pragma once

#include "platform/PlatformResult.h"

#include <QString>
#include <QStringList>

// The GNOME proxy setting (org.gnome.system.proxy), written in-process through GSettings: running the
// `gsettings` tool once per key cost more than the core takes to start. A write returns once it has
// reached the settings backend and has been read back.
class GnomeProxySettings {
public:
    // Every key set() writes, plus the setup-script address that a manual proxy replaces.
    struct Setting {
        QString mode;
        QStringList ignoreHosts;
        QString autoconfigUrl;
        QString httpHost;
        int httpPort = 0;
        QString httpsHost;
        int httpsPort = 0;

        bool operator==(const Setting &other) const = default;
    };

    // Whether the schemas are installed; without them there is no GNOME setting to write.
    static bool installed();
    static PlatformResult read(Setting &setting);
    // Points HTTP and HTTPS at host:port, keeps `ignoreHosts` direct and switches to manual.
    static PlatformResult set(const QString &host, quint16 port, const QStringList &ignoreHosts);
    static PlatformResult clear();
    // Writes a setting of read() back, the mode last.
    static PlatformResult write(const Setting &setting);
};
