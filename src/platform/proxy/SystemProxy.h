#pragma once

#include "platform/PlatformResult.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QObject;

// What the system proxy points at now, as far as it can be read.
struct SystemProxyState {
    // False when the setting could not be read; the other fields are then meaningless.
    bool known = false;
    bool enabled = false;
    // A setup script, automatic detection or the environment chooses the proxy: a setting of the user's
    // own, never the client's.
    bool automatic = false;
    QString host;
    quint16 port = 0;
};

// The current user's system proxy setting. The operations are asynchronous; `done` reports whether the
// setting was really changed and never runs once `context` is destroyed.
class SystemProxy {
public:
    using Done = std::function<void(const PlatformResult &result)>;
    using StateDone = std::function<void(const SystemProxyState &state)>;
    using StatesDone = std::function<void(const QList<SystemProxyState> &states)>;

    // Where the client points the system proxy: its core's local listener.
    static inline const QString kClientHost = QStringLiteral("127.0.0.1");
    static constexpr quint16 kClientPort = 10808;

    virtual ~SystemProxy() = default;

    // Points the system's HTTP (and HTTPS) proxy at host:port and switches it on; local addresses bypass it.
    // The user's own setting is saved first, and nothing is changed when it cannot be.
    virtual void set(const QString &host, quint16 port, QObject *context, Done done) = 0;
    // Puts the user's own setting saved by set() back, or switches the proxy off when there is none.
    virtual void clear(QObject *context, Done done) = 0;
    // The same as clear(), finished before it returns, for when the process is ending (the session ends, a
    // signal, the console closes) and the event loop will not turn again. Only then: it waits. A set,
    // reapply or clear under way stops, and what it had begun to write is this clear's to give back.
    virtual PlatformResult clearNow() = 0;
    // Reads the current HTTP proxy setting. The default answers "unknown" on the next turn.
    virtual void current(QObject *context, StateDone done);
    // What every place the client writes (each desktop, each connection) points at now; one that cannot be
    // read is left out. The default answers with current().
    virtual void states(QObject *context, StatesDone done);
    // Points the proxy at host:port again after another program changed it, leaving the saved user setting
    // as it is: the other program's setting is not the user's. The default is set().
    virtual void reapply(const QString &host, quint16 port, QObject *context, Done done);
    // Whether a set, clear or reapply has begun and not yet answered, or waits its turn: a process that
    // ends now must finish it with clearNow(), even when it has nothing of its own to end.
    virtual bool writing() const { return false; }

    // The local port of the client's own setting: kClientPort, or the port the client moved to because
    // another program holds kClientPort. 127.0.0.1 on this port, and on no other, is the client's.
    virtual quint16 clientPort() const { return kClientPort; }

    // The implementation of the operating system the client was built for.
    static std::unique_ptr<SystemProxy> create();
};
