#pragma once

#include "platform/SystemProxy.h"
#include "platform/win32/WinInetProxy.h"

#include <QJsonObject>

#include <optional>
#include <vector>

// The WinINet proxy options of every connection as the saved setting keeps them, and what they point at.
class WinInetSettingJson {
public:
    static QJsonObject toJson(const std::vector<WinInetProxy::ConnectionSetting> &settings);
    // None when the object is damaged.
    static std::optional<std::vector<WinInetProxy::ConnectionSetting>> fromJson(const QJsonObject &json);
    // The LAN settings' HTTP proxy; unknown when there are none.
    static SystemProxyState stateOf(const std::vector<WinInetProxy::ConnectionSetting> &settings);
    // The HTTP proxy of a server option: "host:port", or per scheme as "http=host:port;https=...".
    static void parseServer(const QString &server, SystemProxyState &state);
};
