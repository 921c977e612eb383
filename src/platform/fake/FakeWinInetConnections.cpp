/*
 * Plays the per-connection proxy options of WinINet on a map, without touching the system. The
 * writing calls go the same way: record the call, let refuses() stop it, then change the held
 * entry, so a refused write still shows in the calls but alters nothing. enable() and switchOff()
 * work as a pair through m_switchedOffAutomatic, which remembers the automatic flags between them.
 */
#include "platform/fake/FakeWinInetConnections.h"

#include <algorithm>

using WinInetProxy::ConnectionSetting;

namespace {
constexpr unsigned long kAutomatic = WinInetProxy::kAutoDetect | WinInetProxy::kAutoProxyUrl;
}

ConnectionSetting FakeWinInetConnections::proxy(const std::wstring &connection, bool on,
                                                const std::wstring &server) {
    ConnectionSetting s;
    s.connection = connection;
    s.flags = WinInetProxy::kDirect | (on ? WinInetProxy::kProxy : 0);
    s.server = server;
    return s;
}

bool FakeWinInetConnections::entryNames(std::vector<std::wstring> &names, std::wstring &error) {
    if (listFails) {
        error = L"RasEnumEntries refused by fake";
        return false;
    }
    for (const auto &[name, setting] : held) {
        // The empty name is the LAN, which is no dial-up/VPN entry and so is not listed.
        if (!name.empty())
            names.push_back(name);
    }
    return true;
}

bool FakeWinInetConnections::read(const std::wstring &connection, ConnectionSetting &setting,
                                  std::wstring &error) {
    const auto it = held.find(connection);
    if (it == held.end()) {
        error = L"no connection " + connection;
        return false;
    }
    setting = it->second;
    return true;
}

bool FakeWinInetConnections::write(const ConnectionSetting &setting, std::wstring &error) {
    record("write", setting.connection);
    if (refuses(setting.connection, error))
        return false;
    held[setting.connection] = setting;
    // A full write brings its own flags, so those remembered from an earlier enable() must not
    // come back at the next switchOff().
    m_switchedOffAutomatic.erase(setting.connection);
    return true;
}

bool FakeWinInetConnections::enable(const std::wstring &connection, const std::wstring &server,
                                    const std::wstring &bypass, std::wstring &error) {
    record("enable", connection);
    if (refuses(connection, error))
        return false;
    ConnectionSetting &s = held[connection];
    // emplace() keeps the first value: a second enable() sees flags already stripped of the
    // automatic ones, and storing those would lose them. From kDirect | kAutoDetect, kAutoDetect
    // is remembered and survives a repeated enable().
    m_switchedOffAutomatic.emplace(connection, s.flags & kAutomatic);
    s.connection = connection;
    s.flags = WinInetProxy::kDirect | WinInetProxy::kProxy;
    s.server = server;
    s.bypass = bypass;
    return true;
}

bool FakeWinInetConnections::switchOff(const std::wstring &connection, std::wstring &error) {
    record("switchOff", connection);
    if (refuses(connection, error))
        return false;
    ConnectionSetting &s = held[connection];
    const auto it = m_switchedOffAutomatic.find(connection);
    // With nothing remembered, the automatic flags now held are kept; server and bypass stay
    // either way.
    s.flags =
        WinInetProxy::kDirect | (it != m_switchedOffAutomatic.end() ? it->second : s.flags & kAutomatic);
    m_switchedOffAutomatic.erase(connection);
    return true;
}

bool FakeWinInetConnections::notify(std::wstring &) {
    return true;
}

bool FakeWinInetConnections::refuses(const std::wstring &connection, std::wstring &error) const {
    if (std::find(refused.begin(), refused.end(), connection) == refused.end())
        return false;
    error = L"refused by fake";
    return true;
}

void FakeWinInetConnections::record(const char *call, const std::wstring &connection) {
    calls << QString::fromLatin1(call) + u' ' +
                 (connection.empty() ? QStringLiteral("LAN") : QString::fromStdWString(connection));
}
