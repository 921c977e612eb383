#pragma once

#include <functional>

class QObject;

// What must be finished before a session ends and the login screen takes the place of every screen: a
// home screen ends its connection here, so that no core and no system proxy outlive it.
class SessionEnd {
public:
    SessionEnd() = delete;

    using Step = std::function<void(std::function<void()> finished)>;

    // `step` runs at each end of the session for as long as `context` lives; it calls `finished` once.
    static void addStep(QObject *context, Step step);
    // Runs every step side by side; `then` runs once all of them have finished (at once when there are
    // none).
    static void run(std::function<void()> then);
};
