#pragma once

// The per-user Internet Settings proxy through WinINet, one connection at a time. Standard library only in
// this header, so the Qt side never sees a Windows header.

#include <memory>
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

// The connections and what the client does to each. An interface, so that the logic deciding which entry
// to touch can run against a fake: Wine has no dial-up/VPN entries. Each call returns false and fills
// `error` on failure.
class Connections {
public:
    virtual ~Connections() = default;

    // The names of the dial-up and VPN entries; each keeps its own proxy setting apart from the LAN one.
    virtual bool entryNames(std::vector<std::wstring> &names, std::wstring &error) = 0;
    // One connection's options; an empty name reads the LAN settings.
    virtual bool read(const std::wstring &connection, ConnectionSetting &setting, std::wstring &error) = 0;
    // Writes a setting of read() back exactly.
    virtual bool write(const ConnectionSetting &setting, std::wstring &error) = 0;
    // Points the connection at `server` ("host:port"); addresses in `bypass` (semicolon-separated,
    // "<local>" for plain host names) go direct. Automatic detection and a setup script are switched off,
    // and remembered for switchOff().
    virtual bool enable(const std::wstring &connection, const std::wstring &server,
                        const std::wstring &bypass, std::wstring &error) = 0;
    // Switches the connection's proxy off and gives back the automatic settings enable() took away; the
    // server and bypass texts stay.
    virtual bool switchOff(const std::wstring &connection, std::wstring &error) = 0;
    // Tells running programs to read the settings again. The settings are already in place when this
    // fails, and new connections read them.
    virtual bool notify(std::wstring &error) = 0;
};

// The system's own connections. One per process: it remembers what enable() switched off.
std::shared_ptr<Connections> systemConnections();

} // namespace WinInetProxy
