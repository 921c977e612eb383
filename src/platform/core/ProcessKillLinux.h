#pragma once

#include "platform/CommandResult.h"

#include <QByteArray>

// Sends SIGKILL to every process of the current user (real user id) whose name is exactly `name`, the
// way `pkill -KILL -x -U <uid> <name>` does, without running it: starting that command took longer than
// the core takes to start. The answer reads like that command's: exit code 0 when at least one process
// was signalled, 1 when none was, with the reasons for processes that could not be signalled.
CommandResult killProcessesNamed(const QByteArray &name);

// True while a process of the current user named exactly `name` is still running; one that has ended and
// awaits its parent no longer counts, since it holds no port any more.
bool anyProcessNamed(const QByteArray &name);
