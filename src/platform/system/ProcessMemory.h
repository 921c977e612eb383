#pragma once

// How the client's heap gives memory back to the system. The client runs for hours and now and then
// holds a window-sized picture for a moment (a screen change, a dialog's dim); such a block must go back
// to the system when it is freed, not stay in the process for the rest of the session.
class ProcessMemory {
public:
    // Once, at start, before the first window.
    static void returnLargeBlocks();
};
