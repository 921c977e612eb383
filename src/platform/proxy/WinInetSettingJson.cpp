/*
 * Converts one connection's WinINet options to and from a JSON object and reduces them to the
 * proxy state they describe. toJson() and fromJson() share the key names below, so what one writes
 * the other can read. Both stateOf() overloads end in parseServer(), the JSON one only after
 * fromJson() has accepted the object.
 */
#include "platform/proxy/WinInetSettingJson.h"

#include <QUrl>

namespace {
const QString kName = QStringLiteral("name");
const QString kFlags = QStringLiteral("flags");
const QString kServer = QStringLiteral("server");
const QString kBypass = QStringLiteral("bypass");
const QString kAutoConfigUrl = QStringLiteral("autoConfigUrl");
// The largest value 32-bit flags can hold; fromJson() checks against it before narrowing to
// unsigned long.
constexpr qint64 kMaxFlags = 0xFFFFFFFF;
} // namespace

QJsonObject WinInetSettingJson::toJson(const WinInetProxy::ConnectionSetting &s) {
    return {{kName, QString::fromStdWString(s.connection)},
            {kFlags, qint64(s.flags)},
            {kServer, QString::fromStdWString(s.server)},
            {kBypass, QString::fromStdWString(s.bypass)},
            {kAutoConfigUrl, QString::fromStdWString(s.autoConfigUrl)}};
}

std::optional<WinInetProxy::ConnectionSetting> WinInetSettingJson::fromJson(const QJsonObject &c) {
    for (const QString &key : {kName, kServer, kBypass, kAutoConfigUrl}) {
        if (!c.value(key).isString())
            return std::nullopt;
    }
    // A number with a fraction, such as 1.5, also yields -1 and is refused below; a missing key or
    // a string fails isDouble().
    const qint64 flags = c.value(kFlags).toInteger(-1);
    if (!c.value(kFlags).isDouble() || flags < 0 || flags > kMaxFlags)
        return std::nullopt;
    WinInetProxy::ConnectionSetting s;
    s.connection = c.value(kName).toString().toStdWString();
    s.flags = static_cast<unsigned long>(flags);
    s.server = c.value(kServer).toString().toStdWString();
    s.bypass = c.value(kBypass).toString().toStdWString();
    s.autoConfigUrl = c.value(kAutoConfigUrl).toString().toStdWString();
    return s;
}

SystemProxyState WinInetSettingJson::stateOf(const QJsonObject &json) {
    const auto setting = fromJson(json);
    return setting ? stateOf(*setting) : SystemProxyState();
}

SystemProxyState WinInetSettingJson::stateOf(const WinInetProxy::ConnectionSetting &s) {
    SystemProxyState state;
    state.known = true;
    // Flags 0x3 give enabled without automatic, 0x9 automatic without enabled.
    state.enabled = (s.flags & WinInetProxy::kProxy) != 0;
    state.automatic = (s.flags & (WinInetProxy::kAutoDetect | WinInetProxy::kAutoProxyUrl)) != 0;
    parseServer(QString::fromStdWString(s.server), state);
    return state;
}

void WinInetSettingJson::parseServer(const QString &server, SystemProxyState &state) {
    // A server for every scheme unless one is named for http.
    QString http;
    bool named = false;
    for (const QString &part : server.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(u'=');
        // A bare part counts only while nothing has been taken. "a:1;http=b:2" takes a:1 first,
        // then b:2 replaces it; "https=c:3" matches neither branch.
        if (equals < 0 && !named && http.isEmpty()) {
            http = part.trimmed();
        } else if (equals >= 0 && part.left(equals).trimmed().compare(u"http", Qt::CaseInsensitive) == 0) {
            http = part.mid(equals + 1).trimmed();
            named = true;
        }
    }
    const QUrl url(http.contains(QStringLiteral("://")) ? http : QStringLiteral("http://") + http);
    if (!url.isValid())
        return;
    state.host = url.host();
    const int port = url.port(0);
    // A server without a port gives 0, not the scheme's default.
    state.port = port > 0 && port <= 0xFFFF ? quint16(port) : 0;
}
