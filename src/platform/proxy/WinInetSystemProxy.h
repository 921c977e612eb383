#pragma once

#include "platform/proxy/RestoringSystemProxy.h"
#include "platform/proxy/win32/WinInetProxy.h"

#include <memory>

// The per-user Internet Settings proxy on Windows: the LAN and every dial-up/VPN entry, each a backend of
// its own.
class WinInetSystemProxy : public RestoringSystemProxy {
public:
    explicit WinInetSystemProxy(std::shared_ptr<WinInetProxy::Connections> connections,
                                QString savedPath = SavedProxySetting::defaultPath());

protected:
    Backends backends(QString &error) override;
    bool backendsAreComplete() const override { return m_entriesListed; }

private:
    std::shared_ptr<WinInetProxy::Connections> m_connections;
    bool m_entriesListed = false;
};
