/*
 * Hands a child process two inherited handles, one to this process and one to an event, and writes
 * their values as decimal numbers on its command line. An inherited handle has the same value in
 * the child, so adopt() can turn that text back into usable handles. start() and release() are the
 * client's side, adopt() and isSet() the guard's. The event from start() belongs to the caller
 * until release() sets and closes it.
 */
#include "platform/session/win32/Win32Guard.h"

#include <windows.h>

#include <cwchar>
#include <vector>

namespace Win32Guard {
namespace {
std::wstring lastError(const wchar_t *what) {
    return std::wstring(what) + L" failed: error " + std::to_wstring(GetLastError());
}

std::wstring handleText(HANDLE handle) {
    return std::to_wstring(reinterpret_cast<unsigned long long>(handle));
}

// Accepts at most 20 characters, the length of the largest 64-bit number (18446744073709551615).
// For "12x" the parse stops at the x instead of the terminator, so the text is refused, as is 0;
// `handle` is written only on success.
bool parseHandle(const std::wstring &text, HANDLE &handle) {
    if (text.empty() || text.size() > 20)
        return false;
    wchar_t *end = nullptr;
    const unsigned long long value = std::wcstoull(text.c_str(), &end, 10);
    if (end == nullptr || *end != L'\0' || value == 0)
        return false;
    handle = reinterpret_cast<HANDLE>(value);
    return true;
}

// Only the two handles are inherited, whatever else of the client's is inheritable.
bool create(std::wstring commandLine, HANDLE inherited[2], DWORD flags, PROCESS_INFORMATION &info) {
    SIZE_T size = 0;
    // Without a list to fill this call only reports, in `size`, how many bytes a list with one
    // attribute takes.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> buffer(size);
    auto *attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer.data());
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size))
        return false;
    bool created = false;
    // The list refers to `inherited` instead of copying it, so the caller's array must outlive the
    // CreateProcessW call.
    if (UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                  2 * sizeof(HANDLE), nullptr, nullptr)) {
        STARTUPINFOEXW startup = {};
        startup.StartupInfo.cb = sizeof(startup);
        // Inheritance has to be TRUE for the handle list to count. The command line is this
        // function's own copy because CreateProcessW may write into it.
        created = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                 flags | EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW, nullptr, nullptr,
                                 &startup.StartupInfo, &info) != FALSE;
    }
    DeleteProcThreadAttributeList(attributes);
    return created;
}
} // namespace

void *start(const std::wstring &program, std::wstring &error) {
    HANDLE self = nullptr;
    // GetCurrentProcess() gives a pseudo handle that would mean the guard itself when used there,
    // so a real, inheritable one is made, with rights only to wait and to query.
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self,
                         SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0)) {
        error = lastError(L"DuplicateHandle");
        return nullptr;
    }
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    // Manual reset and initially unset: a wait that succeeds does not clear the event, so isSet()
    // can ask repeatedly.
    HANDLE event = CreateEventW(&inheritable, TRUE, FALSE, nullptr);
    if (event == nullptr) {
        error = lastError(L"CreateEvent");
        CloseHandle(self);
        return nullptr;
    }
    const std::wstring commandLine =
        L"\"" + program + L"\" --guard " + handleText(self) + L" " + handleText(event);
    HANDLE inherited[2] = {self, event};
    PROCESS_INFORMATION info = {};
    bool created = create(commandLine, inherited, CREATE_BREAKAWAY_FROM_JOB, info);
    // A job that does not allow breaking away refuses the flag; the client's own job is then the best there
    // is (the core's job is never the client's: it holds the core alone).
    if (!created && GetLastError() == ERROR_ACCESS_DENIED)
        created = create(commandLine, inherited, 0, info);
    if (!created)
        error = lastError(L"CreateProcess");
    // The guard has its own copy by now, or was never created. The error text is built before
    // this, as closing a handle may change the last error.
    CloseHandle(self);
    if (!created) {
        CloseHandle(event);
        return nullptr;
    }
    // Closing these two handles does not end the guard.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    // Programs the client starts later (the core) must not get it.
    SetHandleInformation(event, HANDLE_FLAG_INHERIT, 0);
    return event;
}

void release(void *event) {
    if (event == nullptr)
        return;
    // The guard's own handle keeps the event alive, so the signal is still there after this one is
    // closed.
    SetEvent(event);
    CloseHandle(event);
}

// On success the caller owns both handles; on failure `process` and `event` are left as they were.
bool adopt(const std::wstring &processText, const std::wstring &eventText, void *&process, void *&event,
           std::wstring &error) {
    HANDLE client = nullptr;
    HANDLE done = nullptr;
    if (!parseHandle(processText, client) || !parseHandle(eventText, done)) {
        error = L"no handles from a client on the command line";
        return false;
    }
    // A process handle names a process; an event's wait answers without naming one.
    if (GetProcessId(client) == 0 || WaitForSingleObject(done, 0) == WAIT_FAILED || GetProcessId(done) != 0) {
        error = L"the handles on the command line are not a client's";
        return false;
    }
    // The inherit flag came along with both handles; without this, processes started by the guard
    // could receive them too.
    SetHandleInformation(client, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(done, HANDLE_FLAG_INHERIT, 0);
    process = client;
    event = done;
    return true;
}

// A zero timeout only polls; a failed wait counts as not set.
bool isSet(void *event) {
    return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

} // namespace Win32Guard
