#pragma once

// The console the client was started from, where its diagnostic lines go. There is no log file.
class ParentConsole {
public:
    // Call first thing in main: on Windows a windowed program has no console, so it attaches to the one of
    // the program that started it, if any. Elsewhere standard output is already the terminal's.
    static void attach();
};
