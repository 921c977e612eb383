#pragma once

#include "platform/net/LocalPortCheck.h"

// Binds the port as the core would, and names the listener from /proc: the socket's inode in
// /proc/net/tcp{,6}, the process whose descriptors hold it, and its program. Processes of other users keep
// their descriptors to themselves, so their programs stay unnamed.
class LocalPortCheckLinux : public LocalPortCheck {
public:
    explicit LocalPortCheckLinux(QString procRoot = QStringLiteral("/proc"));

    void check(quint16 port, QObject *context, Done done) override;

    Result checkNow(quint16 port) const;
    // The program listening on `port` on any local address; empty when no one can be named.
    QString listenerProgram(quint16 port) const;
    // Inodes of the listening sockets on `port` in the text of /proc/net/tcp or tcp6.
    static QList<quint64> listeningInodes(const QByteArray &table, quint16 port);

private:
    QString m_procRoot;
};
