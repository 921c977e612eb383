// The note a running client leaves in its logon session to tell its later starts where it listens: read by
// another process of the user while the client runs, gone with it, and never taken over. Wine runs every
// program as one user in one session, so that other users can neither read nor take the name is left to
// the default security of the user's token and the "Local\" namespace on Windows itself.

#include "Win32Test.h"
#include "platform/session/win32/Win32Session.h"

#include <shellapi.h>

#include <string>

using namespace Win32Test;

namespace {

std::wstring noteName() {
    return L"Local\\norvel-test-note-" + std::to_wstring(GetCurrentProcessId());
}

// Runs this program again with `arguments`; its exit code, or -1.
long runSelf(const std::wstring &arguments) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return runAndWait(self, L"\"" + std::wstring(self) + L"\" " + arguments);
}

void anotherProcessReadsTheNote(Case &c) {
    const std::wstring name = noteName() + L"-a";
    const std::wstring text = L"norvel-client-0123-S-1-5-21-1-2-3-1000-00ff00ff00ff00ff00ff00ff00ff00ff";
    std::wstring error;
    if (!c.check(Win32Session::leaveNote(name, text, error), L"the note is left: " + error))
        return;
    c.check(runSelf(L"--expect \"" + name + L"\" " + text) == 0, L"another process reads the same text");
    c.check(!Win32Session::leaveNote(name, L"other", error), L"a name that is taken is not taken over");
    c.check(Win32Session::readNote(name) == text, L"and still holds the first text");
    c.check(Win32Session::readNote(noteName() + L"-none").empty(), L"no note, no text");
    c.check(!Win32Session::leaveNote(noteName() + L"-long",
                                     std::wstring(Win32Session::kMaxNoteChars + 1, L'x'), error),
            L"a text longer than a note holds is refused");
}

// The note lives as long as the process that left it: a client that has ended points nowhere.
void noteGoesWithItsProcess(Case &c) {
    const std::wstring name = noteName() + L"-b";
    c.check(runSelf(L"--leave \"" + name + L"\"") == 0, L"a process leaves a note and ends");
    c.check(Win32Session::readNote(name).empty(), L"its note is gone with it");
}

} // namespace

int main() {
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv != nullptr && argc == 4 && std::wstring(argv[1]) == L"--expect")
        return Win32Session::readNote(argv[2]) == argv[3] ? 0 : 1;
    if (argv != nullptr && argc == 3 && std::wstring(argv[1]) == L"--leave") {
        std::wstring error;
        return Win32Session::leaveNote(argv[2], L"gone soon", error) ? 0 : 1;
    }
    LocalFree(argv);
    return run({{"anotherProcessReadsTheNote", anotherProcessReadsTheNote},
                {"noteGoesWithItsProcess", noteGoesWithItsProcess}});
}
