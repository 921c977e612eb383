#pragma once

// The per-user Internet Settings proxy through WinINet. Standard library only in this header, so the
// Qt side never sees a Windows header.

#include <string>
#include <vector>

namespace WinInetProxy {

// PROXY_TYPE_* of <wininet.h>, for callers that do not include it.
constexpr unsigned long kDirect = 0x00000001;
constexpr unsigned long kProxy = 0x00000002;
constexpr unsigned long kAutoProxyUrl = 0x00000004;
constexpr unsigned long kAutoDetect = 0x00000008;

// One connection's proxy options, as the Internet Options dialog shows them.
struct ConnectionSetting {
    // Empty for the LAN settings, else the name of a dial-up/VPN entry.
    std::wstring connection;
    unsigned long flags = kDirect;
    std::wstring server;
    std::wstring bypass;
    std::wstring autoConfigUrl;
};

// Points the LAN connection and every dial-up/VPN entry at `server` ("host:port"); addresses in
// `bypass` (semicolon-separated, "<local>" for plain host names) go direct. On failure returns false and
// fills `error`.
bool enable(const std::wstring &server, const std::wstring &bypass, std::wstring &error);

// Switches the proxy off for the LAN connection and every dial-up/VPN entry. Automatic detection and a
// setup script that enable() switched off in this run are switched on again; others stay as they are.
// Fails only when the LAN settings could not be written.
bool disable(std::wstring &error);

// As above; problems that do not fail the call (a dial-up/VPN entry that could not be written, a
// notification that running programs did not take) are appended to `notes`, one line each.
bool enable(const std::wstring &server, const std::wstring &bypass, std::wstring &error, std::wstring &notes);
bool disable(std::wstring &error, std::wstring &notes);

// Reads one connection's options; an empty name reads the LAN settings.
bool read(const std::wstring &connection, ConnectionSetting &setting, std::wstring &error);
// Reads the LAN settings and those of every dial-up/VPN entry, the LAN first.
bool readAll(std::vector<ConnectionSetting> &settings, std::wstring &error);
// Writes settings of readAll() back exactly. The LAN first: only its failure fails the call. Then each
// dial-up/VPN entry as best effort; an entry that exists now but is not in `settings` has its proxy
// switched off.
bool restore(const std::vector<ConnectionSetting> &settings, std::wstring &error, std::wstring &notes);

} // namespace WinInetProxy
