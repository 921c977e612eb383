#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>

#include <functional>

// Keeps one client per user: two clients would fight over the proxy core and the system proxy. The first
// instance listens on a per-user local socket; a later one connects, asks it to come to the front and is
// told to exit.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role { Primary, Secondary };

    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Completes on the event loop, never inside this call.
    void start(std::function<void(Role role)> done);

    // The name of this user's socket.
    static QString defaultKey();

signals:
    // A later launch asked the running client to come to the front.
    void activationRequested();

private:
    void becomePrimary();
    void finish(Role role);

    QString m_key;
    QLocalSocket m_probe;
    QLocalServer m_server;
    std::function<void(Role)> m_done;
};
