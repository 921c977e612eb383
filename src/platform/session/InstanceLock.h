#pragma once

#include <QString>

#include <memory>

// Decides which start of the client is the user's one: the first to take this lock holds it until it
// exits, and a lock left by a client that died is taken over. A named mutex in the session on Windows, a
// lock file in the user's runtime folder elsewhere.
class InstanceLock {
public:
    enum class State { Acquired, HeldByAnother, Failed };

    virtual ~InstanceLock() = default;

    // Never waits. `error` says why on Failed.
    virtual State tryLock(QString &error) = 0;

    // `key` tells the client's lock apart from others; the user is part of the name where the namespace is
    // shared.
    static std::unique_ptr<InstanceLock> create(const QString &key);
    // Where the instance holding the lock listens for later starts: a path in the user's runtime folder
    // (empty when there is none), or on Windows a pipe name that carries the user's SID.
    static QString socketName(const QString &key);
};
