#pragma once

#include <functional>

class QCoreApplication;

// Every way the client ends outside its window's close runs the connection clean-up before the event loop
// stops: the desktop session ending, the application quitting, a termination signal, the console it was
// started from closing. A session end that is only asked for (and may still be cancelled by another
// program) changes nothing: the clean-up comes when the session really ends.
class ExitGuard {
public:
    static void install(QCoreApplication &app);
    // The same with another clean-up, for tests.
    static void install(QCoreApplication &app, std::function<void()> cleanUp);
};
