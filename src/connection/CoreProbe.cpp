#include "connection/CoreProbe.h"

#include "platform/net/SocketEnd.h"

#include <QNetworkProxy>

namespace {
constexpr int kLookEveryMs = 10;
}

CoreProbe::CoreProbe(quint16 port, int timeoutMs, QObject *parent, Done done)
    : QObject(parent), m_done(std::move(done)) {
    // Never through the system proxy this client points at the very port.
    m_socket.setProxy(QNetworkProxy::NoProxy);
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        m_connected = true;
        if (!endSending(m_socket.socketDescriptor())) {
            finish(false, QStringLiteral("the probe's stream could not be ended"));
            return;
        }
        m_look.start();
    });
    connect(&m_socket, &QTcpSocket::readyRead, this, [this] { finish(true, {}); });
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] { finish(m_connected, {}); });
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A look that found nothing yet says so as a timeout; the probe's own timer decides that.
        if (error == QAbstractSocket::SocketTimeoutError)
            return;
        // The inbound closing after the end of the stream is its answer.
        if (m_connected && error == QAbstractSocket::RemoteHostClosedError)
            finish(true, {});
        else
            finish(false, m_socket.errorString());
    });
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this,
            [this, timeoutMs] { finish(false, QStringLiteral("no answer within %1 ms").arg(timeoutMs)); });
    m_timeout.start(timeoutMs);
    // The answer is also looked for directly rather than only waited for: a socket that gets the number of
    // one just closed in this process can miss every event of Qt's Windows dispatcher (seen under Wine,
    // where a closed socket's number comes back at once), and a healthy core would be taken for hung.
    m_look.setInterval(kLookEveryMs);
    connect(&m_look, &QTimer::timeout, this, [this] { m_socket.waitForReadyRead(0); });
    m_socket.connectToHost(QHostAddress::LocalHost, port);
}

void CoreProbe::finish(bool alive, const QString &why) {
    if (m_finished)
        return;
    m_finished = true;
    m_timeout.stop();
    m_look.stop();
    m_socket.disconnect(this);
    m_socket.abort();
    deleteLater();
    if (m_done)
        m_done(alive, why);
}
