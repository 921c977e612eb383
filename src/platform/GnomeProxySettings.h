#pragma once

#include "PlatformResult.h"

#include <QString>

// The GNOME proxy setting (org.gnome.system.proxy), written in-process through GSettings: running the
// `gsettings` tool once per key cost more than the core takes to start. Calls return once the write has
// reached the settings backend.
class GnomeProxySettings {
public:
    // Whether the schemas are installed; without them there is no GNOME setting to write.
    static bool installed();
    // Points HTTP and HTTPS at host:port, keeps this machine's addresses direct and switches to manual.
    static PlatformResult set(const QString &host, quint16 port);
    static PlatformResult clear();
};
