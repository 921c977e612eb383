#include "platform/proxy/WinInetSystemProxy.h"

#include "core/common/DebugLog.h"
#include "platform/proxy/WinInetProxyBackend.h"

WinInetSystemProxy::WinInetSystemProxy(std::shared_ptr<WinInetProxy::Connections> connections,
                                       QString savedPath)
    : RestoringSystemProxy(std::move(savedPath)), m_connections(std::move(connections)) {}

// The LAN first. A broken dial-up/VPN list must not keep the LAN from being set or cleared; an entry with a
// saved setting is still reached by its name, so that what the client set there comes back.
RestoringSystemProxy::Backends WinInetSystemProxy::backends(QString &) {
    Backends chosen{std::make_shared<WinInetProxyBackend>(m_connections, std::wstring())};
    std::vector<std::wstring> entries;
    std::wstring error;
    m_entriesListed = m_connections->entryNames(entries, error);
    if (!m_entriesListed) {
        DebugLog::write(QStringLiteral("⚠️ dial-up/VPN entries cannot be listed; only those with a saved "
                                       "setting are written: ") +
                        QString::fromStdWString(error));
        for (const QString &section : saved().load().value_or(QJsonObject()).keys()) {
            if (const auto entry = WinInetProxyBackend::entryOf(section))
                entries.push_back(*entry);
        }
    }
    for (const auto &entry : entries)
        chosen.push_back(std::make_shared<WinInetProxyBackend>(m_connections, entry));
    return chosen;
}
