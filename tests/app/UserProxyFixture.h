#pragma once

// The user's own GNOME proxy as the real-client tests set it before a client runs, and what the test
// session's setting holds now.
#include "platform/proxy/GnomeProxySettings.h"

#include <QString>

namespace UserProxy {

// An office proxy with a bypass list: all of it must come back after the client.
inline GnomeProxySettings::Setting office() {
    GnomeProxySettings::Setting s;
    s.mode = QStringLiteral("manual");
    s.ignoreHosts = {QStringLiteral("*.corp.example")};
    s.httpHost = QStringLiteral("office-proxy.example");
    s.httpPort = 3128;
    s.httpsHost = QStringLiteral("office-proxy.example");
    s.httpsPort = 3128;
    return s;
}

inline GnomeProxySettings::Setting current() {
    GnomeProxySettings::Setting s;
    GnomeProxySettings::read(s);
    return s;
}

} // namespace UserProxy
