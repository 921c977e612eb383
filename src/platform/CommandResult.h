#pragma once

#include <QString>

// The outcome of running an outside command to completion. `started` is false when the command could
// not be run at all; `error` then says why.
struct CommandResult {
    bool started = false;
    int exitCode = -1;
    QString standardError;
    QString error;

    bool succeeded() const { return started && exitCode == 0; }
    // One line for the debug log: the reason a command did not succeed.
    QString failureText() const;
};
