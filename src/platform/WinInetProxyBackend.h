#pragma once

#include "platform/ProxyBackend.h"

// The per-user Internet Settings proxy of the LAN and every dial-up/VPN entry, through win32/WinInetProxy.
// The WinINet calls return at once, and so does every answer.
class WinInetProxyBackend : public ProxyBackend {
public:
    QString name() const override { return QStringLiteral("wininet"); }
    void read(QObject *context, ReadDone done) override;
    SystemProxyState stateOf(const QJsonObject &setting) const override;
    void set(const QString &host, quint16 port, QObject *context, Done done) override;
    void restore(const QJsonObject &setting, QObject *context, Done done) override;
    void switchOff(QObject *context, Done done) override;
};
