#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>

#include <functional>

// Keeps one client per user: two clients would fight over the proxy core and the system proxy. The first
// instance listens on a local socket in the user's own runtime folder (a pipe open to this user alone on
// Windows); a later one connects, asks it to come to the front and is told to exit. Each side checks that
// the other runs as the same user. When the socket cannot be listened on, the start fails rather than
// run a second client unnoticed.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role { Primary, Secondary, Failed };

    // `key` names the socket; where it lives is serverName(key).
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Completes on the event loop, never inside this call.
    void start(std::function<void(Role role)> done);

    // The name of this user's socket.
    static QString defaultKey();
    // The socket's full name: on Unix a path in the per-user runtime folder, empty when there is none.
    static QString serverName(const QString &key);

signals:
    // A later launch asked the running client to come to the front.
    void activationRequested();

private:
    void answerLaterLaunches();
    void askThePrimary();
    void becomePrimary();
    void finish(Role role);

    QString m_name;
    QLocalSocket m_probe;
    QLocalServer m_server;
    std::function<void(Role)> m_done;
};
