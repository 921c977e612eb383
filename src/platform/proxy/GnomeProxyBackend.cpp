/*
 * Connects the generic proxy backend interface to GnomeProxySettings and translates its Setting to
 * and from the JSON that callers keep. What read() hands out through toJson() is what stateOf(),
 * set() and restore() later take back through fromJson(), which accepts an object whole or not at
 * all. The calls into GnomeProxySettings are synchronous, so the context argument goes unused and
 * done runs before each method returns.
 */
#include "platform/proxy/GnomeProxyBackend.h"

#include "platform/proxy/ProxyBypass.h"

#include <QJsonArray>

namespace {
const QString kMode = QStringLiteral("mode");
const QString kIgnoreHosts = QStringLiteral("ignoreHosts");
const QString kAutoconfigUrl = QStringLiteral("autoconfigUrl");
const QString kHttpHost = QStringLiteral("httpHost");
const QString kHttpPort = QStringLiteral("httpPort");
const QString kHttpsHost = QStringLiteral("httpsHost");
const QString kHttpsPort = QStringLiteral("httpsPort");
const QString kManual = QStringLiteral("manual");
const QString kAuto = QStringLiteral("auto");
constexpr int kMaxPort = 65535;

// Puts the GNOME prefix on failures only; a success passes through unchanged.
PlatformResult labelled(const PlatformResult &result) {
    return result.ok ? result
                     : PlatformResult::failure(QStringLiteral("GNOME proxy setting failed: ") + result.error);
}

void answer(const ProxyBackend::Done &done, const PlatformResult &result) {
    if (done)
        done(labelled(result));
}

// Accepts whole numbers from 0 to 65535. Zero is valid here, so a setting with no port filled in
// survives the round trip.
std::optional<int> port(const QJsonValue &value) {
    if (!value.isDouble())
        return std::nullopt;
    const qint64 number = value.toInteger(-1);
    // toInteger() gives -1 for a fraction such as 8080.5, so the range test already turns it away.
    if (number < 0 || number > kMaxPort || double(number) != value.toDouble())
        return std::nullopt;
    return int(number);
}
} // namespace

// Keys and value types must match what fromJson() demands, or a setting saved here could not be
// restored.
QJsonObject GnomeProxyBackend::toJson(const GnomeProxySettings::Setting &setting) {
    return {{kMode, setting.mode},
            {kIgnoreHosts, QJsonArray::fromStringList(setting.ignoreHosts)},
            {kAutoconfigUrl, setting.autoconfigUrl},
            {kHttpHost, setting.httpHost},
            {kHttpPort, setting.httpPort},
            {kHttpsHost, setting.httpsHost},
            {kHttpsPort, setting.httpsPort}};
}

std::optional<GnomeProxySettings::Setting> GnomeProxyBackend::fromJson(const QJsonObject &json) {
    GnomeProxySettings::Setting setting;
    // Types are checked before any value is taken, because toString() would turn a missing or
    // mistyped key into an empty string and restore() would then write that over the user's value.
    for (const QString &key : {kMode, kAutoconfigUrl, kHttpHost, kHttpsHost}) {
        if (!json.value(key).isString())
            return std::nullopt;
    }
    if (!json.value(kIgnoreHosts).isArray())
        return std::nullopt;
    for (const QJsonValue &host : json.value(kIgnoreHosts).toArray()) {
        if (!host.isString())
            return std::nullopt;
        setting.ignoreHosts << host.toString();
    }
    const auto httpPort = port(json.value(kHttpPort));
    const auto httpsPort = port(json.value(kHttpsPort));
    if (!httpPort || !httpsPort)
        return std::nullopt;
    setting.mode = json.value(kMode).toString();
    setting.autoconfigUrl = json.value(kAutoconfigUrl).toString();
    setting.httpHost = json.value(kHttpHost).toString();
    setting.httpPort = *httpPort;
    setting.httpsHost = json.value(kHttpsHost).toString();
    setting.httpsPort = *httpsPort;
    return setting;
}

void GnomeProxyBackend::read(QObject *, ReadDone done) {
    GnomeProxySettings::Setting setting;
    const PlatformResult result = GnomeProxySettings::read(setting);
    if (!done)
        return;
    if (!result.ok)
        done(
            PlatformResult::failure(QStringLiteral("GNOME proxy setting could not be read: ") + result.error),
            {});
    else
        done(result, toJson(setting));
}

// JSON that fromJson() rejects gives the default state, with known not set by this method. Host
// and port come from the HTTP pair alone; the HTTPS pair is not looked at.
SystemProxyState GnomeProxyBackend::stateOf(const QJsonObject &json) const {
    const auto setting = fromJson(json);
    SystemProxyState state;
    if (!setting)
        return state;
    state.known = true;
    // A mode that is neither manual nor auto, such as "none", leaves both flags false while known
    // stays true.
    state.enabled = setting->mode == kManual;
    state.automatic = setting->mode == kAuto;
    state.host = setting->httpHost;
    // The cast cannot truncate, since fromJson() has limited the port to 65535.
    state.port = quint16(setting->httpPort);
    return state;
}

void GnomeProxyBackend::set(const QString &host, quint16 port, const QJsonObject &users, QObject *,
                            Done done) {
    // Unusable JSON does not stop the switch to the proxy: the user's list then counts as empty
    // and only ProxyBypass::gnome() goes into the merge.
    const auto own = fromJson(users);
    answer(done, GnomeProxySettings::set(
                     host, port,
                     ProxyBypass::merged(own ? own->ignoreHosts : QStringList(), ProxyBypass::gnome())));
}

void GnomeProxyBackend::restore(const QJsonObject &json, QObject *, Done done) {
    const auto setting = fromJson(json);
    // Nothing is written unless the whole object parsed, so damaged JSON leaves the current
    // desktop setting as it is.
    answer(done, setting ? GnomeProxySettings::write(*setting)
                         : PlatformResult::failure(QStringLiteral("the saved setting is damaged")));
}

void GnomeProxyBackend::switchOff(QObject *, Done done) {
    // clear() changes only the mode, so hosts, ports and exceptions stay stored; bringing back the
    // user's values takes restore().
    answer(done, GnomeProxySettings::clear());
}
