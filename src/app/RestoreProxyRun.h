#pragma once

#include <QString>

#include <functional>

class QCoreApplication;
class QObject;

class InstanceLock;
class SystemProxy;

// `norvel --restore-proxy`: the logon repair. Without a window and without asking a running client to come
// forward, it does the clear of a disconnect (the user's own setting back where the client's is still in
// place, else only the client's own setting off), one log line per setting, and exits with 0 on success.
// While another client of the user runs it does nothing: that one owns the proxy. Told to end while it
// writes (a signal, the console closing), it finishes the clear first.
class RestoreProxyRun {
public:
    static inline const QString kOption = QStringLiteral("--restore-proxy");

    // Whether the command line asks for this mode.
    static bool requested(int argc, char **argv);
    // Runs the mode to its end with its own application object; the exit code. (Not named `main`: Qt's
    // Windows entry point renames that name in the file that defines `main`, and in no other.)
    static int run(int argc, char **argv);
    // The run itself, for an application object that exists: the lock is `lock`, the setting `proxy`.
    // `done` gets the exit code, on the event loop. True when a clear was started: an end of the process
    // before its answer must finish it with clearNow().
    static bool start(InstanceLock &lock, SystemProxy &proxy, QObject *context,
                      std::function<void(int exitCode)> done);

    // A termination signal (a logoff, the console closing) while `clearing` is set finishes the clear with
    // clearNow() before the process ends. `clearing` and `proxy` live as long as the event loop runs.
    static void finishClearOnEnd(QCoreApplication &app, SystemProxy &proxy, const bool &clearing);
};
