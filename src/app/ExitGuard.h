#pragma once

class QCoreApplication;

// Every way the client ends outside its window's close runs the connection clean-up before the event loop
// stops: the desktop session ending, the application quitting, a termination signal, the console it was
// started from closing.
class ExitGuard {
public:
    static void install(QCoreApplication &app);
};
