#pragma once

// The per-user Internet Settings proxy through WinINet. Standard library only in this header, so the
// Qt side never sees a Windows header.

#include <string>

namespace WinInetProxy {

// Points the LAN connection and every dial-up/VPN entry at `server` ("host:port"); addresses in
// `bypass` (semicolon-separated, "<local>" for plain host names) go direct. On failure returns false and
// fills `error`.
bool enable(const std::wstring &server, const std::wstring &bypass, std::wstring &error);

// Switches the proxy off for the LAN connection and every dial-up/VPN entry. Automatic detection and a
// setup script that enable() switched off in this run are switched on again; others stay as they are.
bool disable(std::wstring &error);

} // namespace WinInetProxy
