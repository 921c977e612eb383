#pragma once

#include <functional>

class QObject;

// The ways the system asks the client to end outside its window: SIGTERM, SIGINT and SIGHUP on Linux;
// Ctrl+Break, closing the console the client was started from, logoff and shutdown on Windows (Ctrl+C
// stays ignored there). `cleanUp` runs on the event loop of `context`'s thread and must finish before it
// returns; the client ends after it.
class TerminationSignals {
public:
    static void install(QObject *context, std::function<void()> cleanUp);
};
