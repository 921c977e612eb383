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
    // Where the holder of the lock listens for later starts: the holder gets the name to listen on, a later
    // start the one the holder listens on. Empty when there is none to be had: this user has no place for
    // it, or the holder has not chosen one (yet). A path in the user's runtime folder; on Windows, where
    // pipe names are one namespace for every user, a name the holder draws at random and hands only to this
    // user's processes of its logon session, so that no other user can take it first.
    virtual QString serverName() = 0;

    // `key` tells the client's lock apart from others; the user is part of the name where the namespace is
    // shared.
    static std::unique_ptr<InstanceLock> create(const QString &key);
};
