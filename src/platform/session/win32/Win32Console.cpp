#include "platform/session/win32/Win32Console.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

UINT g_parentOutputCodePage = 0;
void (*g_endHandler)() = nullptr;

// Only while the console still shows the client's code page: a program started from it later may have
// chosen its own.
void restoreCodePage() {
    if (g_parentOutputCodePage != 0 && GetConsoleOutputCP() == CP_UTF8)
        SetConsoleOutputCP(g_parentOutputCodePage);
}

BOOL WINAPI onControlEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
        return TRUE;
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        if (g_endHandler != nullptr)
            g_endHandler();
        restoreCodePage();
        return FALSE; // the system's own handling ends the process
    default:
        return FALSE;
    }
}

// A handle the program was started with (a file, a pipe) is kept.
bool redirected(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

namespace Win32Console {

void attachParentConsole() {
    const bool outRedirected = redirected(STD_OUTPUT_HANDLE);
    const bool errRedirected = redirected(STD_ERROR_HANDLE);
    if (outRedirected && errRedirected)
        return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return; // started from Explorer or a shortcut: no console, and none is wanted
    // The console's Ctrl+C would otherwise end the client at once, without its clean-up, and leave the
    // system proxy pointing at a core that is gone. The core, which shares the console, inherits this.
    SetConsoleCtrlHandler(nullptr, TRUE);
    // The console's other events run the clean-up first.
    SetConsoleCtrlHandler(onControlEvent, TRUE);
    FILE *stream = nullptr;
    if (!outRedirected && freopen_s(&stream, "CONOUT$", "w", stdout) != 0)
        return;
    if (!errRedirected)
        freopen_s(&stream, "CONOUT$", "w", stderr);
    // The log lines are UTF-8; the console would otherwise show them in its OEM code page.
    g_parentOutputCodePage = GetConsoleOutputCP();
    if (g_parentOutputCodePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
        std::atexit(restoreCodePage);
    else
        g_parentOutputCodePage = 0;
}

void onConsoleEnd(void (*handler)()) {
    g_endHandler = handler;
}

} // namespace Win32Console
