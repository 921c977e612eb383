#pragma once

#include <QString>

#include <functional>

// The client's console log: plain lines on standard output, flushed at once so that a line written just
// before a crash or a kill is not lost. No levels, no file. Callers never pass the session token or a
// password. Each line is also kept in LogBuffer for the log screen.
class DebugLog {
public:
    static void write(const QString &line);

    // Tests observe the lines through this; production code never sets it.
    using Observer = std::function<void(const QString &line)>;
    static void setObserver(Observer observer);
};
