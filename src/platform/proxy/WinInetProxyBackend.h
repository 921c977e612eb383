#pragma once

#include "platform/proxy/ProxyBackend.h"
#include "platform/proxy/win32/WinInetProxy.h"

#include <memory>
#include <optional>

// The per-user Internet Settings proxy of one connection: the LAN, or one dial-up/VPN entry. Each keeps
// its own section of the saved setting, so that one the user changed is left alone while the others come
// back. The WinINet calls return at once, and so does every answer.
class WinInetProxyBackend : public ProxyBackend {
public:
    static inline const QString kLanSection = QStringLiteral("wininet");

    // An empty `connection` is the LAN.
    WinInetProxyBackend(std::shared_ptr<WinInetProxy::Connections> connections, std::wstring connection);

    // "wininet" for the LAN, "wininet:" and the name for a dial-up/VPN entry.
    static QString sectionOf(const std::wstring &connection);
    // The dial-up/VPN entry whose section this is; none for the LAN's or another backend's.
    static std::optional<std::wstring> entryOf(const QString &section);

    QString name() const override { return sectionOf(m_connection); }
    void read(QObject *context, ReadDone done) override;
    SystemProxyState stateOf(const QJsonObject &setting) const override;
    void set(const QString &host, quint16 port, const QJsonObject &users, QObject *context,
             Done done) override;
    void restore(const QJsonObject &setting, QObject *context, Done done) override;
    void switchOff(QObject *context, Done done) override;

private:
    void answer(const Done &done, bool ok, const std::wstring &error) const;

    std::shared_ptr<WinInetProxy::Connections> m_connections;
    std::wstring m_connection;
};
