#pragma once

#include "platform/proxy/win32/WinInetProxy.h"

#include <QStringList>

#include <map>

// The LAN and dial-up/VPN entries held in memory, keyed by name (empty for the LAN). Records each writing
// call as "enable NAME", "write NAME", "switchOff NAME" ("LAN" for the LAN). switchOff gives back the
// automatic flags enable() took away, as the system's does.
class FakeWinInetConnections : public WinInetProxy::Connections {
public:
    bool entryNames(std::vector<std::wstring> &names, std::wstring &error) override;
    bool read(const std::wstring &connection, WinInetProxy::ConnectionSetting &setting,
              std::wstring &error) override;
    bool write(const WinInetProxy::ConnectionSetting &setting, std::wstring &error) override;
    bool enable(const std::wstring &connection, const std::wstring &server, const std::wstring &bypass,
                std::wstring &error) override;
    bool switchOff(const std::wstring &connection, std::wstring &error) override;
    bool notify(std::wstring &error) override;

    // A connection with the proxy on at `server`, or off with `server` left in place.
    static WinInetProxy::ConnectionSetting proxy(const std::wstring &connection, bool on,
                                                 const std::wstring &server);

    std::map<std::wstring, WinInetProxy::ConnectionSetting> held;
    QStringList calls;
    bool listFails = false;
    // Connections whose writes are refused.
    std::vector<std::wstring> refused;

private:
    bool refuses(const std::wstring &connection, std::wstring &error) const;
    void record(const char *call, const std::wstring &connection);

    std::map<std::wstring, unsigned long> m_switchedOffAutomatic;
};
