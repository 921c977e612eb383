#pragma once

#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

// One check that the core still serves its local inbound. A connect alone proves nothing: the system
// accepts connections for a process that is stopped. So the probe ends its side of the stream at once, and
// the inbound must read that and answer, which only a running core does (it closes, or says something).
// No request reaches the core's routing: nothing is dialled through the line, nothing is counted as the
// user's traffic and the core logs nothing. The socket is gone once the answer is given.
class CoreProbe : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(bool alive, const QString &why)>;

    // Starts at once; answers exactly once and then deletes itself. Deleting it earlier drops the answer.
    CoreProbe(quint16 port, int timeoutMs, QObject *parent, Done done);

private:
    void finish(bool alive, const QString &why);

    QTcpSocket m_socket;
    QTimer m_timeout;
    QTimer m_look;
    bool m_connected = false;
    bool m_finished = false;
    Done m_done;
};
