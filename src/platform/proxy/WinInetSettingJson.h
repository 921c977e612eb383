#pragma once

#include "platform/proxy/SystemProxy.h"
#include "platform/proxy/win32/WinInetProxy.h"

#include <QJsonObject>

#include <optional>

// One connection's WinINet proxy options as the saved setting keeps them, and what they point at.
class WinInetSettingJson {
public:
    static QJsonObject toJson(const WinInetProxy::ConnectionSetting &setting);
    // None when the object is damaged.
    static std::optional<WinInetProxy::ConnectionSetting> fromJson(const QJsonObject &json);
    // The connection's HTTP proxy; unknown for a damaged object.
    static SystemProxyState stateOf(const QJsonObject &json);
    static SystemProxyState stateOf(const WinInetProxy::ConnectionSetting &setting);
    // The HTTP proxy of a server option: "host:port", or per scheme as "http=host:port;https=...".
    static void parseServer(const QString &server, SystemProxyState &state);
};
