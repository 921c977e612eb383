#pragma once

// A small harness for the Qt-free Win32 test programs that run under Wine: named cases, checks that say
// what a user of Windows would notice, and skips that name what the system under test does not implement.
// A skip never counts as a pass of what it skips, and the program fails when any case failed.

#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace Win32Test {

inline std::string utf8(const std::wstring &text) {
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    return bytes;
}

class Case {
public:
    // Records a failure unless `ok`; returns `ok` so a case can stop where going on makes no sense.
    bool check(bool ok, const std::wstring &what) {
        if (!ok) {
            m_failed = true;
            std::printf("    FAIL: %s\n", utf8(what).c_str());
        }
        return ok;
    }
    // Ends the case as skipped: what it would check cannot be checked here, and says why.
    void skip(const std::wstring &why) {
        m_skipped = true;
        m_why = why;
    }
    bool failed() const { return m_failed; }
    bool skipped() const { return m_skipped; }
    const std::wstring &why() const { return m_why; }

private:
    bool m_failed = false;
    bool m_skipped = false;
    std::wstring m_why;
};

using CaseFunction = void (*)(Case &);

inline int run(const std::vector<std::pair<const char *, CaseFunction>> &cases) {
    int failed = 0;
    int skipped = 0;
    for (const auto &[name, function] : cases) {
        Case c;
        function(c);
        if (c.failed()) {
            ++failed;
            std::printf("FAIL   %s\n", name);
        } else if (c.skipped()) {
            ++skipped;
            std::printf("SKIP   %s: %s\n", name, utf8(c.why()).c_str());
        } else {
            std::printf("PASS   %s\n", name);
        }
    }
    std::printf("%d cases: %d passed, %d failed, %d skipped\n", static_cast<int>(cases.size()),
                static_cast<int>(cases.size()) - failed - skipped, failed, skipped);
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}

// Runs `program` with `commandLine` (the program's name first) in `folder`, or the current one when empty,
// and waits up to 30 s; its exit code, or -1 when it could not run.
inline long runAndWait(const std::wstring &program, std::wstring commandLine,
                       const std::wstring &folder = {}) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process))
        return -1;
    WaitForSingleObject(process.hProcess, 30000);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<long>(exitCode);
}

// The per-user Internet Settings, read the way Windows holds them.
inline const wchar_t *const kInternetSettings =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// A DWORD value; `missing` when the value is not there or not a DWORD.
inline DWORD readDword(const wchar_t *name, DWORD missing) {
    DWORD value = 0;
    DWORD size = sizeof(value);
    DWORD type = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, kInternetSettings, name, RRF_RT_REG_DWORD, &type, &value, &size) !=
        ERROR_SUCCESS)
        return missing;
    return value;
}

// A text value; `missing` when it is not there.
inline std::wstring readText(const wchar_t *name, const std::wstring &missing) {
    wchar_t buffer[2048];
    DWORD size = sizeof(buffer);
    if (RegGetValueW(HKEY_CURRENT_USER, kInternetSettings, name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return missing;
    return buffer;
}

inline bool writeDword(const wchar_t *name, DWORD value) {
    return RegSetKeyValueW(HKEY_CURRENT_USER, kInternetSettings, name, REG_DWORD, &value, sizeof(value)) ==
           ERROR_SUCCESS;
}

} // namespace Win32Test
