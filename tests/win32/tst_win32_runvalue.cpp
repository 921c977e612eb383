// The per-user Run value that starts the client at logon: written as the client writes it, read back,
// started as Windows starts it, and removed, for a client in a folder whose name a careless command line
// would split or expand. What Wine cannot show: Explorer itself running the value at a real logon, and
// Task Manager's start-up list, whose mark is written here by hand.

#include "Win32Test.h"
#include "platform/launch/win32/RunValue.h"

#include <shellapi.h>

#include <string>
#include <vector>

using namespace Win32Test;

namespace {

// What the stand-in client exits with when it was started with the start-up option.
constexpr DWORD kStandInExit = 43;
const wchar_t *const kOption = L"--autostart";

std::wstring tempFolder() {
    wchar_t temp[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp, length);
}

std::vector<std::wstring> split(const std::wstring &commandLine) {
    int count = 0;
    wchar_t **words = CommandLineToArgvW(commandLine.c_str(), &count);
    std::vector<std::wstring> out;
    for (int i = 0; words && i < count; ++i)
        out.emplace_back(words[i]);
    LocalFree(words);
    return out;
}

const wchar_t *const kFolders[] = {
    L"C:\\Program Files\\Norvel加速器\\norvel.exe",
    L"C:\\Users\\Zhang 张三\\a=b 100% %PATH% (x86) & ^x\\norvel.exe",
    L"D:\\norvel.exe",
};

// The program and the option come back as Windows splits the line, whatever the folder's name holds.
void commandLineSplitsBack(Case &c) {
    for (const wchar_t *path : kFolders) {
        const std::wstring line = RunValue::commandLine(path, kOption);
        const std::vector<std::wstring> words = split(line);
        c.check(words.size() == 2 && words[0] == path && words[1] == kOption,
                L"the line for " + std::wstring(path) + L" splits back: " + line);
    }
    c.check(RunValue::commandLine(L"C:\\a\"b\\norvel.exe", kOption).empty(),
            L"a path with a quote is refused, not written split");
    c.check(RunValue::commandLine(L"", kOption).empty(), L"an empty path is refused");
}

// REG_SZ under the product's name, read back as written; removed, it is gone, and removing it again is
// no failure.
void writtenReadRemoved(Case &c) {
    const std::wstring line = RunValue::commandLine(kFolders[1], kOption);
    std::wstring error;
    RunValue::write(RunValue::kValueName, line, error);
    if (!c.check(error.empty(), L"the value is written: " + error))
        return;
    DWORD type = 0;
    wchar_t data[1024] = {};
    DWORD size = sizeof(data);
    c.check(RegGetValueW(HKEY_CURRENT_USER, RunValue::kRunKey, L"Norvel加速器", RRF_RT_ANY | RRF_NOEXPAND,
                         &type, data, &size) == ERROR_SUCCESS &&
                type == REG_SZ && line == data,
            L"HKCU\\...\\Run holds \"Norvel加速器\" as REG_SZ with the line");
    std::wstring read;
    c.check(RunValue::read(RunValue::kValueName, read) && read == line, L"the value reads back");
    RunValue::remove(RunValue::kValueName, error);
    c.check(error.empty() && !RunValue::read(RunValue::kValueName, read), L"the value is gone: " + error);
    RunValue::remove(RunValue::kValueName, error);
    c.check(error.empty(), L"removing a value that is not there is no failure: " + error);
}

// Started from the value's line as Windows starts a Run value (the program taken from the line), the
// stand-in client in that folder is the one that runs, with the option.
void valueStartsTheClient(Case &c) {
    const std::wstring folder = tempFolder() + L"Zhang 张三 a=b 100% %PATH% (x86) & ^x";
    const std::wstring standIn = folder + L"\\norvel.exe";
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (!c.check((CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) &&
                     CopyFileW(self, standIn.c_str(), FALSE) != FALSE,
                 L"a stand-in client can be made at " + standIn))
        return;
    std::wstring error;
    RunValue::write(RunValue::kValueName, RunValue::commandLine(standIn, kOption), error);
    std::wstring line;
    if (!c.check(error.empty() && RunValue::read(RunValue::kValueName, line),
                 L"the value is written: " + error))
        return;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!c.check(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                &process) != FALSE,
                 L"the line starts a program: " + line))
        return;
    WaitForSingleObject(process.hProcess, 30000);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    c.check(exitCode == kStandInExit,
            L"the stand-in client ran with the option (exit code " + std::to_wstring(exitCode) + L")");
    RunValue::remove(RunValue::kValueName, error);
}

// A value switched off in the start-up list is not taken for on; dropping the mark lets it run again.
void startUpListMark(Case &c) {
    struct Row {
        BYTE first;
        bool approved;
    };
    for (const Row row : {Row{0x03, false}, Row{0x02, true}, Row{0x07, false}, Row{0x06, true}}) {
        const BYTE mark[12] = {row.first};
        c.check(RegSetKeyValueW(HKEY_CURRENT_USER, RunValue::kApprovedKey, RunValue::kValueName, REG_BINARY,
                                mark, sizeof(mark)) == ERROR_SUCCESS,
                L"the mark can be written");
        c.check(RunValue::approved(RunValue::kValueName) == row.approved,
                L"a mark starting with " + std::to_wstring(row.first) +
                    (row.approved ? L" is on" : L" is off"));
    }
    std::wstring error;
    RunValue::clearMark(RunValue::kValueName, error);
    c.check(error.empty() && RunValue::approved(RunValue::kValueName), L"without its mark the value is on");
    RunValue::clearMark(RunValue::kValueName, error);
    c.check(error.empty(), L"dropping a mark that is not there is no failure: " + error);
}

} // namespace

int main(int argc, char **argv) {
    if (argc > 1 && std::string(argv[1]) == "--autostart")
        return static_cast<int>(kStandInExit);
    return run({
        {"commandLineSplitsBack", commandLineSplitsBack},
        {"writtenReadRemoved", writtenReadRemoved},
        {"valueStartsTheClient", valueStartsTheClient},
        {"startUpListMark", startUpListMark},
    });
}
