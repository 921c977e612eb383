// The Win32 side of ending the proxy core and of the files it reads: the system's taskkill by its full
// path, the wait until no core of the user is left, the kill command's output in the OEM code page, and a
// link planted where the configuration is written.

#include "Win32Test.h"
#include "platform/core/win32/Win32Files.h"
#include "platform/core/win32/Win32Processes.h"
#include "platform/session/win32/Win32Session.h"

#include <string>
#include <vector>

using namespace Win32Test;

namespace {

const std::wstring kCore = L"xray.exe";

std::wstring tempFolder() {
    wchar_t temp[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp, length);
}

bool exists(const std::wstring &path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Starts `program` with `arguments`; the handle of the process, or null.
HANDLE start(const std::wstring &program, const std::wstring &arguments) {
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

long runToEnd(const std::wstring &program, const std::wstring &arguments) {
    const HANDLE process = start(program, arguments);
    if (process == nullptr)
        return -1;
    WaitForSingleObject(process, 30000);
    DWORD exitCode = 0;
    GetExitCodeProcess(process, &exitCode);
    CloseHandle(process);
    return static_cast<long>(exitCode);
}

// Like the client: polls until no core of the user is left, for at most a second.
bool goneWithinASecond(const std::wstring &name) {
    const ULONGLONG until = GetTickCount64() + 1000;
    while (Win32Processes::anyOfUserNamed(name)) {
        if (GetTickCount64() > until)
            return false;
        Sleep(1);
    }
    return true;
}

// A stand-in core: this program copied as xray.exe, waiting to be killed.
std::wstring makeStandInCore() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring folder = tempFolder() + L"xray-core";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring core = folder + L"\\" + kCore;
    return CopyFileW(self, core.c_str(), FALSE) ? core : std::wstring();
}

void taskkillIsInTheSystemFolder(Case &c) {
    const std::wstring system = Win32Processes::systemFolder();
    c.check(!system.empty(), L"the system folder is found");
    c.check(exists(system + L"\\taskkill.exe"), L"taskkill.exe is in " + system);
}

// taskkill by its full path ends every core of the user, and the wait sees them gone.
void taskkillEndsEveryCore(Case &c) {
    const std::wstring core = makeStandInCore();
    if (!c.check(!core.empty(), L"a stand-in core can be made"))
        return;
    std::vector<HANDLE> cores;
    for (int i = 0; i < 2; ++i)
        cores.push_back(start(core, L"--wait"));
    for (const HANDLE h : cores)
        c.check(h != nullptr, L"a stand-in core starts");
    c.check(Win32Processes::anyOfUserNamed(kCore), L"the running cores are seen");
    c.check(Win32Processes::anyOfUserNamed(L"XRAY.EXE"), L"names are compared without case");
    c.check(!Win32Processes::anyOfUserNamed(L"xray"), L"only the whole program name counts");

    const long exitCode = runToEnd(Win32Processes::systemFolder() + L"\\taskkill.exe", L"/F /IM xray.exe");
    c.check(exitCode == 0, L"taskkill exits with 0, not " + std::to_wstring(exitCode));
    c.check(goneWithinASecond(kCore), L"no core of the user is left within a second");
    for (const HANDLE h : cores) {
        if (h == nullptr)
            continue;
        c.check(WaitForSingleObject(h, 0) == WAIT_OBJECT_0, L"each core has ended");
        TerminateProcess(h, 0);
        CloseHandle(h);
    }
}

// Under Wine, where a missing feature is a skip that names it rather than a failure.
bool underWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

void noCoreIsNoCore(Case &c) {
    c.check(!Win32Processes::anyOfUserNamed(L"norvel-no-such-program.exe"), L"nothing is found");
    // This program is never counted, whatever it is called.
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring name = self;
    name = name.substr(name.find_last_of(L'\\') + 1);
    c.check(!Win32Processes::anyOfUserNamed(name), L"this process itself is not counted");
}

// taskkill writes in the OEM code page; read as the ANSI one, accented and Chinese text comes out wrong.
void killOutputInTheOemCodePage(Case &c) {
    struct Row {
        UINT codePage;
        std::string bytes;
        std::wstring text;
    };
    const std::vector<Row> rows = {
        {437, "\x82\xa0", L"\u00e9\u00e1"}, // US: é á, where the ANSI page 1252 has ‚ and a space
        {850, "\x82\xa0", L"\u00e9\u00e1"}, // Western Europe
        {936, "\xd6\xd0", L"\u4e2d"},       // Simplified Chinese: 中
        {65001, "\xe4\xb8\xad", L"\u4e2d"}, // UTF-8 consoles
    };
    const UINT oem = GetOEMCP();
    for (const Row &row : rows) {
        if (row.codePage != oem)
            continue;
        c.check(Win32Processes::fromOemCodePage(row.bytes) == row.text,
                L"decoded in the OEM code page " + std::to_wstring(oem));
        c.check(Win32Processes::fromOemCodePage(std::string()).empty(), L"nothing stays nothing");
        return;
    }
    c.skip(L"no sample for the OEM code page " + std::to_wstring(oem));
}

bool writeText(const std::wstring &path, const std::string &bytes) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return written == bytes.size();
}

std::string readText(const std::wstring &path) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<none>";
    char buffer[256];
    DWORD read = 0;
    ReadFile(file, buffer, sizeof(buffer), &read, nullptr);
    CloseHandle(file);
    return std::string(buffer, read);
}

// A link planted at the configuration's name is removed itself; what it points to stays as it was.
void plantedLinkIsRemovedNotFollowed(Case &c) {
    const std::wstring target = tempFolder() + L"someone-elses.txt";
    const std::wstring link = tempFolder() + L"system_proxy.json";
    DeleteFileW(link.c_str());
    if (!c.check(writeText(target, "precious"), L"the link's target can be written"))
        return;
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        c.skip(L"a symbolic link cannot be made here (error " + std::to_wstring(GetLastError()) + L")");
        return;
    }
    std::wstring error;
    c.check(Win32Files::removeLink(link, error), L"the link is removed: " + error);
    c.check(!exists(link), L"nothing is left at the configuration's name");
    c.check(readText(target) == "precious", L"the link's target is untouched");

    // An ordinary file, and nothing at all, are left alone.
    c.check(Win32Files::removeLink(target, error) && readText(target) == "precious", L"a plain file stays");
    c.check(Win32Files::removeLink(link, error), L"no file is no failure");
    DeleteFileW(target.c_str());
}

// Only this user's cores: the client's kill command names the user as taskkill's filter wants it.
void taskkillEndsOnlyTheUsersCores(Case &c) {
    const std::wstring user = Win32Processes::currentUserName();
    if (!c.check(user.find(L'\\') != std::wstring::npos,
                 L"the user is named DOMAIN\\user: \"" + user + L"\""))
        return;
    const std::wstring core = makeStandInCore();
    const HANDLE h = core.empty() ? nullptr : start(core, L"--wait");
    if (!c.check(h != nullptr, L"a stand-in core starts"))
        return;
    const long exitCode = runToEnd(Win32Processes::systemFolder() + L"\\taskkill.exe",
                                   L"/F /IM xray.exe /FI \"USERNAME eq " + user + L"\"");
    const bool gone = goneWithinASecond(kCore);
    TerminateProcess(h, 0);
    CloseHandle(h);
    if (!gone && underWine()) {
        c.skip(L"Wine's taskkill does not end processes chosen by /FI \"USERNAME eq ...\" (exit code " +
               std::to_wstring(exitCode) + L")");
        return;
    }
    c.check(exitCode == 0, L"taskkill exits with 0, not " + std::to_wstring(exitCode));
    c.check(gone, L"the user's core is gone within a second");
}

// The core is put in a job that ends it with the client: a client killed while connected leaves none.
void coreEndsWithTheClient(Case &c) {
    const std::wstring pidFile = tempFolder() + L"norvel-job-child.txt";
    DeleteFileW(pidFile.c_str());
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const HANDLE parent = start(self, L"--job-parent \"" + pidFile + L"\"");
    if (!c.check(parent != nullptr, L"the stand-in client starts"))
        return;
    std::string answer;
    for (int i = 0; i < 100 && (answer = readText(pidFile)) == "<none>"; ++i)
        Sleep(50);
    if (!c.check(answer != "<none>" && !answer.empty(), L"the stand-in client reports its core")) {
        TerminateProcess(parent, 1);
        CloseHandle(parent);
        return;
    }
    if (answer.rfind("error ", 0) == 0) {
        TerminateProcess(parent, 1);
        CloseHandle(parent);
        const std::wstring why(answer.begin(), answer.end());
        if (underWine())
            c.skip(L"Wine refuses the job object: " + why);
        else
            c.check(false, L"the core is put in the job: " + why);
        return;
    }
    const DWORD childId = static_cast<DWORD>(std::stoul(answer));
    const HANDLE child = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, childId);
    if (!c.check(child != nullptr, L"the core can be watched"))
        return;
    TerminateProcess(parent, 1); // as "End task" or a crash would
    WaitForSingleObject(parent, 5000);
    CloseHandle(parent);
    const bool ended = WaitForSingleObject(child, 1000) == WAIT_OBJECT_0;
    TerminateProcess(child, 0);
    CloseHandle(child);
    if (!ended && underWine()) {
        c.skip(L"Wine does not end the processes of a job with JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE when its "
               L"last handle closes");
        return;
    }
    c.check(ended, L"the core ended within a second of the client");
}

// One client per user and session: the mutex is taken while its holder lives, and free again once the
// holder is gone, however it ended.
void instanceMutexLivesWithItsHolder(Case &c) {
    const std::wstring sid = Win32Session::currentUserSid();
    if (!c.check(sid.rfind(L"S-1-", 0) == 0, L"the user's SID is read: \"" + sid + L"\""))
        return;
    const std::wstring name = L"Local\\norvel-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + sid;
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring readyFile = tempFolder() + L"norvel-mutex-ready.txt";
    DeleteFileW(readyFile.c_str());
    const HANDLE holder = start(self, L"--hold-mutex \"" + name + L"\" \"" + readyFile + L"\"");
    if (!c.check(holder != nullptr, L"the holder starts"))
        return;
    for (int i = 0; i < 100 && readText(readyFile) == "<none>"; ++i)
        Sleep(50);
    std::wstring error;
    c.check(readText(readyFile) == "created", L"the first start takes the mutex");
    c.check(Win32Session::holdMutex(name, error) == Win32Session::MutexState::Existed,
            L"a later start finds it taken");
    TerminateProcess(holder, 1);
    WaitForSingleObject(holder, 5000);
    CloseHandle(holder);
    c.check(Win32Session::holdMutex(name, error) == Win32Session::MutexState::Created,
            L"it is free once the holder is gone: " + error);
}

} // namespace

int main(int argc, char **argv) {
    // The stand-in core: waits to be ended, and ends by itself after a while in any case.
    if (argc > 1 && std::string(argv[1]) == "--wait") {
        Sleep(30000);
        return 0;
    }
    // A stand-in client: starts a stand-in core, ties it to itself as the client does, says which one it
    // is (or why it could not), and waits to be killed.
    if (argc > 2 && std::string(argv[1]) == "--job-parent") {
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        const HANDLE core = start(self, L"--wait");
        DWORD id = core != nullptr ? GetProcessId(core) : 0;
        std::wstring error;
        const bool tied = core != nullptr && Win32Processes::endsWithThisProcess(id, error);
        std::string report = tied ? std::to_string(id) : "error " + Win32Test::utf8(error);
        if (!tied && core != nullptr)
            TerminateProcess(core, 0);
        const std::string file = argv[2];
        writeText(std::wstring(file.begin(), file.end()), report);
        Sleep(30000);
        return 0;
    }
    if (argc > 3 && std::string(argv[1]) == "--hold-mutex") {
        const std::string name = argv[2];
        const std::string file = argv[3];
        std::wstring error;
        const bool created = Win32Session::holdMutex(std::wstring(name.begin(), name.end()), error) ==
                             Win32Session::MutexState::Created;
        writeText(std::wstring(file.begin(), file.end()), created ? "created" : "not created");
        Sleep(30000);
        return 0;
    }
    return run({
        {"taskkillIsInTheSystemFolder", taskkillIsInTheSystemFolder},
        {"taskkillEndsEveryCore", taskkillEndsEveryCore},
        {"taskkillEndsOnlyTheUsersCores", taskkillEndsOnlyTheUsersCores},
        {"coreEndsWithTheClient", coreEndsWithTheClient},
        {"instanceMutexLivesWithItsHolder", instanceMutexLivesWithItsHolder},
        {"noCoreIsNoCore", noCoreIsNoCore},
        {"killOutputInTheOemCodePage", killOutputInTheOemCodePage},
        {"plantedLinkIsRemovedNotFollowed", plantedLinkIsRemovedNotFollowed},
    });
}
