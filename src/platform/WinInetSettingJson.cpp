/*
 * Converts WinINet connection settings to the JSON that is saved and back, and works out which
 * HTTP proxy they describe. fromJson rejects the whole object if one entry is malformed, so a
 * restore never gets part of a setting. stateOf picks the LAN entry and leaves its server text to
 * parseServer.
 */
#include "platform/WinInetSettingJson.h"

#include <QJsonArray>
#include <QUrl>

namespace {
const QString kConnections = QStringLiteral("connections");
const QString kName = QStringLiteral("name");
const QString kFlags = QStringLiteral("flags");
const QString kServer = QStringLiteral("server");
const QString kBypass = QStringLiteral("bypass");
const QString kAutoConfigUrl = QStringLiteral("autoConfigUrl");
// The largest value 32 bits hold, so the cast to unsigned long, 32 bits wide on Windows, loses
// nothing.
constexpr qint64 kMaxFlags = 0xFFFFFFFF;
} // namespace

QJsonObject WinInetSettingJson::toJson(const std::vector<WinInetProxy::ConnectionSetting> &settings) {
    QJsonArray connections;
    for (const auto &s : settings) {
        connections.append(QJsonObject{{kName, QString::fromStdWString(s.connection)},
                                       {kFlags, qint64(s.flags)},
                                       {kServer, QString::fromStdWString(s.server)},
                                       {kBypass, QString::fromStdWString(s.bypass)},
                                       {kAutoConfigUrl, QString::fromStdWString(s.autoConfigUrl)}});
    }
    return {{kConnections, connections}};
}

std::optional<std::vector<WinInetProxy::ConnectionSetting>>
WinInetSettingJson::fromJson(const QJsonObject &json) {
    if (!json.value(kConnections).isArray())
        return std::nullopt;
    std::vector<WinInetProxy::ConnectionSetting> settings;
    for (const QJsonValue &item : json.value(kConnections).toArray()) {
        // An item that is not an object becomes an empty one here and then fails the string
        // checks.
        const QJsonObject c = item.toObject();
        for (const QString &key : {kName, kServer, kBypass, kAutoConfigUrl}) {
            if (!c.value(key).isString())
                return std::nullopt;
        }
        // A missing or fractional number such as 1.5 falls back to -1 and is refused by the range
        // check; 4294967295 passes, 4294967296 does not.
        const qint64 flags = c.value(kFlags).toInteger(-1);
        if (!c.value(kFlags).isDouble() || flags < 0 || flags > kMaxFlags)
            return std::nullopt;
        WinInetProxy::ConnectionSetting s;
        s.connection = c.value(kName).toString().toStdWString();
        s.flags = static_cast<unsigned long>(flags);
        s.server = c.value(kServer).toString().toStdWString();
        s.bypass = c.value(kBypass).toString().toStdWString();
        s.autoConfigUrl = c.value(kAutoConfigUrl).toString().toStdWString();
        settings.push_back(s);
    }
    return settings;
}

SystemProxyState WinInetSettingJson::stateOf(const std::vector<WinInetProxy::ConnectionSetting> &settings) {
    SystemProxyState state;
    for (const auto &s : settings) {
        if (!s.connection.empty())
            continue;
        state.known = true;
        state.enabled = (s.flags & WinInetProxy::kProxy) != 0;
        parseServer(QString::fromStdWString(s.server), state);
        break;
    }
    return state;
}

void WinInetSettingJson::parseServer(const QString &server, SystemProxyState &state) {
    // A server for every scheme unless one is named for http.
    QString http;
    bool named = false;
    for (const QString &part : server.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(u'=');
        // "ftp=a:21;http=b:8080" skips the first part and takes "b:8080"; in "c:80;http=b:8080"
        // the named part replaces the unnamed one.
        if (equals < 0 && !named && http.isEmpty()) {
            http = part.trimmed();
        } else if (equals >= 0 && part.left(equals).trimmed().compare(u"http", Qt::CaseInsensitive) == 0) {
            http = part.mid(equals + 1).trimmed();
            named = true;
        }
    }
    // Without a scheme in front, QUrl would take the host in "proxy:8080" for the scheme.
    const QUrl url(http.contains(QStringLiteral("://")) ? http : QStringLiteral("http://") + http);
    // Host and port keep what the caller had, though stateOf has already set known and enabled.
    if (!url.isValid())
        return;
    state.host = url.host();
    const int port = url.port(0);
    state.port = port > 0 && port <= 0xFFFF ? quint16(port) : 0;
}
