#pragma once

class MyHomePageState;

// The clean-up when the client ends in a way that leaves no time for the event loop: the session ends, a
// signal, the console closes. Every connection controller that exists takes part.
class ExitCleanup {
public:
    // Called by each controller for its lifetime.
    static void track(MyHomePageState *state);
    static void untrack(MyHomePageState *state);

    // Ends every connection before it returns: the proxy cleared or the user's own setting back, the core
    // ended. False when a proxy could not be cleared.
    static bool runNow();
};
