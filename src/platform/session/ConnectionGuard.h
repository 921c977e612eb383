#pragma once

#include "platform/PlatformResult.h"

#include <QString>

#include <memory>

// The client's side of its guard: `norvel --guard`, a process of the client's own executable that gives the
// user's network back when the client dies while its proxy setting may be in place (a crash, "End task",
// kill -9). The guard knows its client only by what the client hands down when it starts it, and ends
// without touching anything once the client says that its setting is gone.
class ConnectionGuard {
public:
    static inline const QString kOption = QStringLiteral("--guard");
    // What the client tells the guard before it lets it go.
    static inline const QByteArray kDoneMessage = QByteArrayLiteral("done\n");

    virtual ~ConnectionGuard() = default;

    // Starts a guard unless one watches this client already. Never waits for the guard.
    virtual PlatformResult start() = 0;
    // Tells the guard that the client's setting is gone: it ends without touching anything. Done before it
    // returns, so that it also serves while the process is ending. Nothing when no guard runs.
    virtual void release() = 0;
    // A guard was started and not released since.
    virtual bool started() const = 0;

    // The guard of the client's own executable, or of `program` (a test that is not the client itself).
    // A guard not released when this object goes acts once the process has ended.
    static std::unique_ptr<ConnectionGuard> create(const QString &program = {});
};
