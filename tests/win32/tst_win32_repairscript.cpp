// The logon repair script, byte for byte as the client writes it, run by the Windows shell from a Startup
// folder under a user name with a space and Chinese characters: it runs the client's repair mode when the
// client is there, and otherwise switches the proxy off only while it is the client's own.

#include "Win32Test.h"
#include "platform/core/win32/Win32Processes.h"
#include "platform/repair/win32/RepairScript.h"

#include <string>

using namespace Win32Test;

namespace {

// What the stand-in client exits with, so that the test knows the script ran it.
constexpr DWORD kStandInExit = 42;

std::wstring tempFolder() {
    wchar_t temp[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp, length);
}

// A Roaming folder like Windows makes for the user "Zhang 张三".
std::wstring appDataOfUserWithSpaceAndChinese() {
    return tempFolder() + L"Users\\Zhang 张三\\AppData\\Roaming";
}

bool makeFolders(const std::wstring &path) {
    for (size_t at = path.find(L'\\', 3);; at = path.find(L'\\', at + 1)) {
        const std::wstring part = path.substr(0, at);
        if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
        if (at == std::wstring::npos)
            return true;
    }
}

bool writeFile(const std::wstring &path, const std::string &bytes) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

bool writeText(const wchar_t *name, const std::wstring &value) {
    return RegSetKeyValueW(HKEY_CURRENT_USER, kInternetSettings, name, REG_SZ, value.c_str(),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// Runs `cmd [options] /c "script"` in `folder` and gives its exit code, or -1 when it could not run.
long runWithShell(const std::wstring &script, const std::wstring &folder, const std::wstring &options) {
    const std::wstring shell = Win32Processes::systemFolder() + L"\\cmd.exe";
    // The outer quotes are the shell's own: /c keeps what is between them, quotes and all.
    return runAndWait(shell, L"cmd.exe " + options + L" /c \"\"" + script + L"\"\"", folder);
}

// Writes the script for `clientPath` where Windows runs it at logon and runs it; its exit code.
long writeAndRun(Case &c, const std::wstring &clientPath, const std::wstring &shellOptions = L"",
                 unsigned short clientPort = RepairScript::kClientPort) {
    const std::wstring folder = appDataOfUserWithSpaceAndChinese() + RepairScript::kStartupFolder;
    const std::wstring script = folder + L"\\" + RepairScript::kFileName;
    if (!c.check(makeFolders(folder), L"the Startup folder can be made: " + folder))
        return -1;
    if (!c.check(writeFile(script, RepairScript::content(clientPath, clientPort)),
                 L"the script can be written: " + script))
        return -1;
    return runWithShell(script, folder, shellOptions);
}

// The client is gone: the LAN proxy goes off only while ProxyServer is the client's address.
// Wine's OEM code page is never UTF-8 (65001) or GB18030, so the conversion that failed there, leaving an
// empty address and a comparison that never matches, cannot be shown under Wine.
void fallbackSwitchesOffOnlyTheClientsProxy(Case &c) {
    struct Row {
        const wchar_t *server;
        DWORD enableAfter;
        unsigned short clientPort = RepairScript::kClientPort;
    };
    const Row rows[] = {
        {L"127.0.0.1:10808", 0},      // the client's, left on by a forced shutdown
        {L"office.example:3128", 1},  // the user's own
        {L"127.0.0.1:108080", 1},     // only looks like it
        {L"http=127.0.0.1:10808", 1}, // the user's own per-scheme setting
        // The client moved to 10809 because another program holds 10808: that program's proxy stays.
        {L"127.0.0.1:10809", 0, 10809},
        {L"127.0.0.1:10808", 1, 10809},
    };
    const std::wstring noClient = tempFolder() + L"no such folder\\norvel.exe";
    for (const Row &row : rows) {
        if (!c.check(writeText(L"ProxyServer", row.server) && writeDword(L"ProxyEnable", 1),
                     L"the proxy can be set"))
            return;
        const long exitCode = writeAndRun(c, noClient, L"", row.clientPort);
        c.check(exitCode == 0,
                L"the shell ran the script with exit code 0, not " + std::to_wstring(exitCode));
        c.check(readDword(L"ProxyEnable", 99) == row.enableAfter, std::wstring(L"ProxyEnable is ") +
                                                                      std::to_wstring(row.enableAfter) +
                                                                      L" for ProxyServer " + row.server);
        c.check(readText(L"ProxyServer", L"<none>") == row.server, L"ProxyServer is left as it was");
    }
}

// The client is there, in a folder whose name a batch file could misread: the script runs it with the
// repair mode and leaves the proxy to it. Also with delayed expansion on (cmd /V:ON here; the user's
// DelayedExpansion value under Command Processor does the same), which would read "!...!" in the path as
// a variable.
void runClientInOddFolder(Case &c, const std::wstring &folderName, const std::wstring &shellOptions) {
    const std::wstring folder = tempFolder() + folderName + L"加速";
    std::wstring standIn = folder + L"\\norvel.exe";
    if (RepairScript::content(standIn).find("--restore-proxy") == std::string::npos) {
        // The folder's Chinese characters have no place in this OEM code page: only the fallback is written.
        c.check(RepairScript::content(standIn).find("for /f") != std::string::npos,
                L"a client path the code page cannot hold leaves the fallback");
        standIn = tempFolder() + folderName + L"x\\norvel.exe";
    }
    const std::wstring standInFolder = standIn.substr(0, standIn.find_last_of(L'\\'));
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (!c.check(makeFolders(standInFolder) && CopyFileW(self, standIn.c_str(), FALSE) != FALSE,
                 L"a stand-in client can be made at " + standIn))
        return;
    if (!c.check(writeText(L"ProxyServer", L"127.0.0.1:10808") && writeDword(L"ProxyEnable", 1),
                 L"the proxy can be set"))
        return;
    const long exitCode = writeAndRun(c, standIn, shellOptions);
    c.check(exitCode == static_cast<long>(kStandInExit),
            L"the stand-in client ran with --restore-proxy (exit code " + std::to_wstring(exitCode) + L")");
    c.check(readDword(L"ProxyEnable", 99) == 1, L"the proxy is left to the client's repair mode");
}

void clientIsRunWithItsRepairMode(Case &c) {
    runClientInOddFolder(c, L"Nor vel & (100%) ^", L"");
}

void clientInAFolderWithExclamationMarksUnderDelayedExpansion(Case &c) {
    runClientInOddFolder(c, L"Nor!vel! & (100%) ^", L"/V:ON");
}

// A redirected Start menu: the folder comes from the known-folder API, not from APPDATA.
void startupFolderFromTheKnownFolderApi(Case &c) {
    const std::wstring folder = RepairScript::startupFolder();
    const std::wstring tail = L"\\startup";
    c.check(folder.size() > tail.size() &&
                CompareStringOrdinal(folder.c_str() + folder.size() - tail.size(),
                                     static_cast<int>(tail.size()), tail.c_str(),
                                     static_cast<int>(tail.size()), TRUE) == CSTR_EQUAL,
            L"the Startup folder is found: \"" + folder + L"\"");
}

} // namespace

int main(int argc, char **argv) {
    if (argc > 1 && std::string(argv[1]) == "--restore-proxy")
        return static_cast<int>(kStandInExit);
    const int status = run({
        {"fallbackSwitchesOffOnlyTheClientsProxy", fallbackSwitchesOffOnlyTheClientsProxy},
        {"clientIsRunWithItsRepairMode", clientIsRunWithItsRepairMode},
        {"clientInAFolderWithExclamationMarksUnderDelayedExpansion",
         clientInAFolderWithExclamationMarksUnderDelayedExpansion},
        {"startupFolderFromTheKnownFolderApi", startupFolderFromTheKnownFolderApi},
    });
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kInternetSettings, L"ProxyServer");
    writeDword(L"ProxyEnable", 0);
    return status;
}
