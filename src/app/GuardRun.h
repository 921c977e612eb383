#pragma once

#include <chrono>
#include <functional>

class QObject;

class CoreProcesses;
class GuardedClient;
class InstanceLock;
class SystemProxy;

// `norvel --guard`: started by a connected client (ConnectionGuard), without a window, a tray, a port or a
// secret. It waits for its client and nothing else: told that the client's setting is gone, it exits with 0
// and touches nothing; when the client ends without saying so, it does what `--restore-proxy` does (which
// steps aside while a newer client holds the lock) and ends the user's cores, then exits.
class GuardRun {
public:
    // However the restore goes, the guard is gone this long after its client.
    static constexpr std::chrono::milliseconds kGiveUpAfterClient{4000};

    static bool requested(int argc, char **argv);
    // Runs the mode to its end with its own application object; the exit code.
    static int run(int argc, char **argv);
    // The run itself, for an application object that exists. `restoring` is set while the restore writes:
    // an end of the process meanwhile must finish it with clearNow(). `done` gets the exit code.
    static void start(GuardedClient &client, InstanceLock &lock, SystemProxy &proxy, CoreProcesses &cores,
                      QObject *context, bool &restoring, std::function<void(int exitCode)> done);
};
