#pragma once

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <functional>

// Tries to connect to a local port again and again until it accepts or the time is up. Deleting the
// waiter stops it without an answer.
class PortWaiter : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(bool accepted)>;

    PortWaiter(const QHostAddress &host, quint16 port, int pollMs, int giveUpMs, QObject *parent, Done done);

    void start();
    // Tries at once instead of at the next poll, e.g. when the program behind the port says something;
    // while a try is under way, the next one follows it directly.
    void probeNow();

private:
    void tryOnce();
    void finish(bool accepted);

    QHostAddress m_host;
    quint16 m_port;
    int m_pollMs;
    int m_giveUpMs;
    QDeadlineTimer m_deadline;
    bool m_trying = false;
    QTimer m_poll;
    bool m_probeAgain = false;
    Done m_done;
    bool m_finished = false;
};
