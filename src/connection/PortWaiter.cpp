/*
 * Probes one host and port until a try succeeds or the time limit passes. start() arms the limit
 * and makes the first try; a refused try then ends the wait, repeats at once or arms the poll
 * timer. finish() reports the outcome and deletes the object.
 */
#include "connection/PortWaiter.h"

#include "core/api/HttpUtils.h"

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
    if (m_trying) {
        m_probeAgain = true;
        return;
    }
    // Cancels the pending poll, which would otherwise start a second try beside this one.
    m_poll.stop();
    tryOnce();
}

void PortWaiter::tryOnce() {
    if (m_finished)
        return;
    m_trying = true;
    HttpUtils::isIPAndPortReachable(m_host.toString(), m_port, this, [this](bool accepted) {
        m_trying = false;
        if (accepted) {
            finish(true);
            return;
        }
        if (m_deadline.hasExpired()) {
            finish(false);
            return;
        }
        // A probeNow() during the try skips the pause: with a poll time of 500 ms, the next try
        // begins now, not 500 ms later.
        if (m_probeAgain) {
            m_probeAgain = false;
            tryOnce();
            return;
        }
        m_poll.start(m_pollMs);
    });
}

void PortWaiter::finish(bool accepted) {
    if (m_finished)
        return;
    // Set before m_done runs, so a give-up timer or probe result arriving before the deletion
    // cannot answer twice.
    m_finished = true;
    m_poll.stop();
    // A try still under way answers nobody: its answer goes to this waiter, which is being deleted.
    deleteLater();
    if (m_done)
        m_done(accepted);
}
