/*
 * Tries a TCP port repeatedly until a connection is accepted or the time is up, then reports the
 * result once and deletes itself, so it must live on the heap. tryOnce keeps one socket under way;
 * a failure starts the m_poll timer or, after probeNow, the next attempt at once. Success and both
 * time checks end in finish.
 */
#include "PortWaiter.h"

#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

PortWaiter::PortWaiter(const QHostAddress &host, quint16 port, int pollMs, int giveUpMs, QObject *parent,
                       Done done)
    : QObject(parent), m_host(host), m_port(port), m_pollMs(pollMs), m_giveUpMs(giveUpMs),
      m_done(std::move(done)) {
    m_poll.setSingleShot(true);
    connect(&m_poll, &QTimer::timeout, this, &PortWaiter::tryOnce);
}

void PortWaiter::start() {
    m_deadline.setRemainingTime(m_giveUpMs);
    // A connect attempt that hangs must not outlast the give-up time.
    QTimer::singleShot(m_giveUpMs, this, [this]() { finish(false); });
    tryOnce();
}

void PortWaiter::probeNow() {
    if (m_finished)
        return;
    // The attempt under way may have begun too early to succeed, so another is noted to follow its
    // failure without a pause.
    if (m_socket) {
        m_probeAgain = true;
        return;
    }
    m_poll.stop();
    tryOnce();
}

void PortWaiter::tryOnce() {
    if (m_finished)
        return;
    m_socket = new QTcpSocket(this);
    // The system proxy may already point at the very port being probed.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    QTcpSocket *socket = m_socket;
    connect(socket, &QTcpSocket::connected, this, [this, socket]() {
        socket->abort();
        finish(true);
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket]() {
        // Deleted later because the socket is still emitting this signal.
        socket->deleteLater();
        if (m_socket == socket)
            m_socket = nullptr;
        if (m_deadline.hasExpired()) {
            finish(false);
            return;
        }
        if (m_probeAgain) {
            m_probeAgain = false;
            tryOnce();
            return;
        }
        m_poll.start(m_pollMs);
    });
    socket->connectToHost(m_host, m_port);
}

void PortWaiter::finish(bool accepted) {
    if (m_finished)
        return;
    m_finished = true;
    m_poll.stop();
    if (m_socket) {
        // Disconnected before abort() so that no handler here reacts to the socket being closed.
        m_socket->disconnect(this);
        m_socket->abort();
    }
    // Deletion waits for the event loop, so the callback below still runs on a live object.
    deleteLater();
    if (m_done)
        m_done(accepted);
}
