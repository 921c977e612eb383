/*
 * Reads and changes the proxy setting of one connection through the shared Connections object,
 * converting between its settings and the JSON that gets saved. set(), restore() and switchOff()
 * each make their change first and then pass the outcome to answer(), which sends the notification
 * and calls `done`. read() changes nothing, so it answers by itself without notifying. `done` runs
 * before the method returns, and the context argument goes unused.
 */
#include "platform/proxy/WinInetProxyBackend.h"

#include "core/common/DebugLog.h"
#include "platform/proxy/ProxyBypass.h"
#include "platform/proxy/WinInetSettingJson.h"

WinInetProxyBackend::WinInetProxyBackend(std::shared_ptr<WinInetProxy::Connections> connections,
                                         std::wstring connection)
    : m_connections(std::move(connections)), m_connection(std::move(connection)) {}

QString WinInetProxyBackend::sectionOf(const std::wstring &connection) {
    return connection.empty() ? kLanSection : kLanSection + u':' + QString::fromStdWString(connection);
}

std::optional<std::wstring> WinInetProxyBackend::entryOf(const QString &section) {
    const QString prefix = kLanSection + u':';
    // The inverse of sectionOf() for named entries: "wininet:Work" gives "Work". The bare
    // "wininet" lacks the colon, and "wininet:" is refused because an empty name would stand for
    // the LAN.
    if (!section.startsWith(prefix) || section.size() == prefix.size())
        return std::nullopt;
    return section.mid(prefix.size()).toStdWString();
}

void WinInetProxyBackend::read(QObject *, ReadDone done) {
    WinInetProxy::ConnectionSetting setting;
    std::wstring error;
    const bool ok = m_connections->read(m_connection, setting, error);
    if (!done)
        return;
    if (!ok)
        done(PlatformResult::failure(QStringLiteral("system proxy setting could not be read: ") +
                                     QString::fromStdWString(error)),
             {});
    else
        done(PlatformResult::success(), WinInetSettingJson::toJson(setting));
}

SystemProxyState WinInetProxyBackend::stateOf(const QJsonObject &setting) const {
    return WinInetSettingJson::stateOf(setting);
}

void WinInetProxyBackend::set(const QString &host, quint16 port, const QJsonObject &users, QObject *,
                              Done done) {
    std::wstring error;
    const std::wstring server = QStringLiteral("%1:%2").arg(host).arg(port).toStdWString();
    const auto own = WinInetSettingJson::fromJson(users);
    const QString bypass = ProxyBypass::merged(own ? QString::fromStdWString(own->bypass) : QString(), u';',
                                               ProxyBypass::winInet());
    answer(done, m_connections->enable(m_connection, server, bypass.toStdWString(), error), error);
}

// Always into this backend's own connection, whatever name the saved copy carries.
void WinInetProxyBackend::restore(const QJsonObject &json, QObject *, Done done) {
    auto setting = WinInetSettingJson::fromJson(json);
    // Filled in beforehand because a setting that cannot be parsed skips write() in the && below,
    // leaving this text as the reason reported.
    std::wstring error = L"the saved setting is damaged";
    if (setting)
        setting->connection = m_connection;
    // answer() takes `error` by reference, so it sees the text write() puts there even though both
    // are arguments of the same call.
    answer(done, setting && m_connections->write(*setting, error), error);
}

void WinInetProxyBackend::switchOff(QObject *, Done done) {
    std::wstring error;
    answer(done, m_connections->switchOff(m_connection, error), error);
}

// A failed notification is a note: the settings are in place, and new connections read them.
void WinInetProxyBackend::answer(const Done &done, bool ok, const std::wstring &error) const {
    // Notifies only after a successful change, and before `done`, so the caller hears of success
    // once the notification has been tried. Its failure goes to the log and leaves `ok` as it was.
    if (ok) {
        std::wstring note;
        if (!m_connections->notify(note))
            DebugLog::write(QStringLiteral("⚠️ ") + QString::fromStdWString(note));
    }
    if (done)
        done(ok ? PlatformResult::success()
                : PlatformResult::failure(QStringLiteral("system proxy setting failed: ") +
                                          QString::fromStdWString(error)));
}
