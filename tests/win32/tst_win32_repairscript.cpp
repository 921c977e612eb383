// The logon repair script, byte for byte as the client writes it, run by the Windows shell from a Startup
// folder under a user name with a space and Chinese characters: it must switch the system proxy off.

#include "Win32Test.h"
#include "platform/win32/RepairScript.h"
#include "platform/win32/Win32Processes.h"

#include <string>

using namespace Win32Test;

namespace {

// A Roaming folder like Windows makes for the user "Zhang 张三".
std::wstring appDataOfUserWithSpaceAndChinese() {
    wchar_t temp[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp, length) + L"Users\\Zhang 张三\\AppData\\Roaming";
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

// Runs `cmd /c "script"` in `folder` and gives its exit code, or -1 when it could not run.
long runWithShell(const std::wstring &script, const std::wstring &folder) {
    const std::wstring shell = Win32Processes::systemFolder() + L"\\cmd.exe";
    // The outer quotes are the shell's own: /c keeps what is between them, quotes and all.
    std::wstring commandLine = L"cmd.exe /c \"\"" + script + L"\"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(shell.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process))
        return -1;
    WaitForSingleObject(process.hProcess, 30000);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<long>(exitCode);
}

void scriptSwitchesTheProxyOff(Case &c) {
    const std::wstring folder = appDataOfUserWithSpaceAndChinese() + RepairScript::kStartupFolder;
    const std::wstring script = folder + L"\\" + RepairScript::kFileName;
    if (!c.check(makeFolders(folder), L"the Startup folder can be made: " + folder))
        return;
    if (!c.check(writeFile(script, RepairScript::kContent), L"the script can be written: " + script))
        return;
    // The state a forced shutdown leaves: the proxy still on.
    if (!c.check(writeDword(L"ProxyEnable", 1), L"ProxyEnable can be set to 1"))
        return;

    const long exitCode = runWithShell(script, folder);
    c.check(exitCode == 0, L"the shell ran the script with exit code 0, not " + std::to_wstring(exitCode));
    c.check(readDword(L"ProxyEnable", 99) == 0, L"ProxyEnable is 0 after the script ran");
}

} // namespace

int main() {
    return run({
        {"scriptSwitchesTheProxyOff", scriptSwitchesTheProxyOff},
    });
}
