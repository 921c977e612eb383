#include "platform/proxy/WinInetSystemProxy.h"

#include "core/common/DebugLog.h"
#include "platform/proxy/WinInetProxyBackend.h"
#include "platform/proxy/WinInetSettingJson.h"

#include <QMetaObject>
#include <QObject>

WinInetSystemProxy::WinInetSystemProxy(std::shared_ptr<WinInetProxy::Connections> connections,
                                       QString savedPath)
    : RestoringSystemProxy(std::move(savedPath)), m_connections(std::move(connections)) {}

// The LAN first. A broken dial-up/VPN list must not keep the LAN from being set or cleared.
RestoringSystemProxy::Backends WinInetSystemProxy::backends(QString &) {
    Backends chosen{std::make_shared<WinInetProxyBackend>(m_connections, std::wstring())};
    std::vector<std::wstring> entries;
    std::wstring error;
    m_entriesListed = m_connections->entryNames(entries, error);
    if (!m_entriesListed) {
        DebugLog::write(QStringLiteral("⚠️ dial-up/VPN entries left as they are: ") +
                        QString::fromStdWString(error));
        return chosen;
    }
    for (const auto &entry : entries)
        chosen.push_back(std::make_shared<WinInetProxyBackend>(m_connections, entry));
    return chosen;
}

void WinInetSystemProxy::current(QObject *context, StateDone done) {
    WinInetProxy::ConnectionSetting lan;
    std::wstring error;
    SystemProxyState state;
    if (m_connections->read(std::wstring(), lan, error))
        state = WinInetSettingJson::stateOf(lan);
    else
        DebugLog::write(QStringLiteral("⚠️ system proxy setting could not be read: ") +
                        QString::fromStdWString(error));
    // The WinINet call returns at once; the answer still arrives from the event loop like every other one.
    QMetaObject::invokeMethod(
        context,
        [done = std::move(done), state]() {
            if (done)
                done(state);
        },
        Qt::QueuedConnection);
}
