#pragma once

#include "platform/CommandResult.h"

#include <QList>
#include <QStringList>

#include <functional>

class QObject;
class QProcess;

// Runs outside commands directly (never through a shell) without blocking the event loop.
class CommandRunner {
public:
    struct Command {
        QString program;
        QStringList arguments;
        // How the command's error output is read; the local 8-bit encoding when not set.
        std::function<QString(const QByteArray &bytes)> decodeOutput{};
    };
    using Done = std::function<void(const CommandResult &result)>;

    // Runs one command to completion. `done` never runs once `context` is destroyed; the process is
    // owned by `context` and ends with it.
    static void run(const Command &command, QObject *context, Done done);

    // Runs the commands one after another and stops at the first that does not succeed; `done` gets
    // that command's result, or the last one's when all succeeded.
    static void runSequence(const QList<Command> &commands, QObject *context, Done done);

    // While on, every command runs to its end (or kSynchronousLimitMs) before run() returns: for the
    // clean-up as the process ends, when the event loop will not turn again.
    static void setSynchronous(bool on);
    static constexpr int kSynchronousLimitMs = 2000;
    // For code that starts its own process: waits for it while synchronous, and kills it when it takes
    // longer than the limit (its `finished` then reports the crash).
    static void finishIfSynchronous(QProcess *process);
};
