#pragma once

#include "platform/session/InstanceLock.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

// Keeps one client per user: two clients would fight over the proxy core and the system proxy. The start
// that takes the instance lock is the primary and listens on a local socket in the user's own runtime
// folder (on Windows a pipe whose name the primary draws at random and hands only to this user's session);
// a later start connects, asks it to come to the front and exits once the primary has said it did. A
// primary that is ending says nothing, and the later start waits for the lock as for one that does not
// answer: it starts once the primary is gone. Only the lock decides: a socket that does not answer is never
// taken from a live primary, and a primary that cannot listen still runs, unreachable. Each side checks
// that the other runs as the same user. When the lock cannot be had, the start fails rather than run a
// second client unnoticed.
class AppWindow;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role { Primary, Secondary, Failed };

    static constexpr int kRetryMs = 100;
    // How long a later start waits for the primary to say that it came to the front.
    static constexpr int kAnswerMs = 3000;
    // A holder that does not answer (a primary still starting, a repair run at logon) is waited for this
    // long while it keeps the lock; a start that gives up sooner is a lost launch.
    static constexpr std::chrono::milliseconds kLockWait{30000};

    // `key` names the lock and the socket; where the socket lives is serverName(key) once the primary runs.
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Completes on the event loop, never inside this call.
    void start(std::function<void(Role role)> done);
    // Later launches bring `window` to the front; while it is ending they wait for this client to be gone.
    void serve(AppWindow *window);
    // Shortens the wait for a holder that does not answer; for tests.
    void setLockWait(std::chrono::milliseconds wait) { m_lockWait = wait; }

    // The name of this user's lock and socket.
    static QString defaultKey();
    // Where the primary of `key` listens; empty when there is none (yet).
    static QString serverName(const QString &key);

signals:
    // A later launch asked the running client to come to the front.
    void activationRequested();

private:
    void tryLock();
    void askThePrimary();
    void primaryDidNotAnswer();
    void answerLaterLaunches();
    void becomePrimary();
    void finish(Role role);

    QString m_name;
    std::unique_ptr<InstanceLock> m_lock;
    QLocalSocket m_probe;
    QLocalServer m_server;
    std::chrono::milliseconds m_lockWait = kLockWait;
    QElapsedTimer m_waiting;
    QTimer m_answerWait;
    bool m_retryPending = false;
    bool m_asked = false;
    QPointer<AppWindow> m_window;
    std::function<void(Role)> m_done;
};
