/*
 * Answers questions about the current user's processes through Win32 calls and ties a started
 * process to the lifetime of this one. Who owns a process is decided by the SID in its token:
 * processUser reads it, sameUser compares two of them, and both the process scan and the account
 * name lookup rest on that. A failure comes back as an empty string or as false, with the reason
 * in `error` where the caller passes one.
 */
#include "platform/core/win32/Win32Processes.h"

#include <windows.h>

#include <tlhelp32.h>

#include <memory>
#include <vector>

namespace {

// Win32 calls report failure as null or as INVALID_HANDLE_VALUE, and neither may be closed. A
// unique_ptr tests false only for null, so a call that returns INVALID_HANDLE_VALUE needs its own
// comparison.
struct HandleCloser {
    void operator()(HANDLE handle) const {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The user a process runs as; empty when it cannot be read (another user's process, or one that is gone).
std::vector<BYTE> processUser(HANDLE process) {
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &rawToken))
        return {};
    const Handle token(rawToken);
    DWORD size = 0;
    // With no buffer this call is expected to fail; it is made for `size`, the bytes needed for
    // TOKEN_USER and the SID stored behind it.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0)
        return {};
    std::vector<BYTE> buffer(size);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size))
        return {};
    // The Sid pointer inside points into this same block. Returning the vector keeps the block,
    // but a copy of the vector would still point into the original.
    return buffer;
}

bool sameUser(const std::vector<BYTE> &a, const std::vector<BYTE> &b) {
    // An unreadable user equals nobody, not even another unreadable one, so such a process is not
    // taken for the current user's.
    if (a.empty() || b.empty())
        return false;
    return EqualSid(reinterpret_cast<const TOKEN_USER *>(a.data())->User.Sid,
                    reinterpret_cast<const TOKEN_USER *>(b.data())->User.Sid) != FALSE;
}

} // namespace

namespace Win32Processes {

std::wstring systemFolder() {
    wchar_t buffer[MAX_PATH];
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    // On success the length leaves out the terminating null; a buffer that is too small yields the
    // size needed instead, which is at least MAX_PATH.
    if (length == 0 || length >= MAX_PATH)
        return {};
    return std::wstring(buffer, length);
}

bool anyOfUserNamed(const std::wstring &exeName) {
    const Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (snapshot.get() == INVALID_HANDLE_VALUE)
        return false;
    const std::vector<BYTE> self = processUser(GetCurrentProcess());
    const DWORD selfId = GetCurrentProcessId();
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless the structure's size is filled in beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        // The name is compared first, so only processes that match it are opened and have their
        // token read.
        if (entry.th32ProcessID == selfId || lstrcmpiW(entry.szExeFile, exeName.c_str()) != 0)
            continue;
        const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        if (!process)
            continue; // gone, or not ours to open
        DWORD exitCode = 0;
        // Ended but not yet released by a handle holder: it holds no port any more.
        if (GetExitCodeProcess(process.get(), &exitCode) && exitCode != STILL_ACTIVE)
            continue;
        if (sameUser(processUser(process.get()), self))
            return true;
    }
    return false;
}

std::wstring currentUserName() {
    const std::vector<BYTE> user = processUser(GetCurrentProcess());
    if (user.empty())
        return {};
    const PSID sid = reinterpret_cast<const TOKEN_USER *>(user.data())->User.Sid;
    wchar_t name[256];
    wchar_t domain[256];
    // Going in, both lengths are the buffer capacities in characters; on success they come back as
    // the text lengths without the null, which the return below relies on.
    DWORD nameLength = 256;
    DWORD domainLength = 256;
    SID_NAME_USE use;
    if (!LookupAccountSidW(nullptr, sid, name, &nameLength, domain, &domainLength, &use))
        return {};
    return std::wstring(domain, domainLength) + L"\\" + std::wstring(name, nameLength);
}

bool endsWithThisProcess(unsigned long processId, std::wstring &error) {
    // One job for the client's whole run; its only handle closes when the client ends, which ends the job.
    static const HANDLE job = [] {
        const HANDLE created = CreateJobObjectW(nullptr, nullptr);
        if (created == nullptr)
            return HANDLE(nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        // Without the limit the job would end nothing when its handle closes, so a job that cannot
        // take it is dropped and counts as no job.
        if (!SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof(limits))) {
            CloseHandle(created);
            return HANDLE(nullptr);
        }
        return created;
    }();
    if (job == nullptr) {
        error = L"no job object: error " + std::to_wstring(GetLastError());
        return false;
    }
    // These are the two rights that assigning a process to a job requires. The handle may close on
    // return, since the process stays in the job without it.
    const Handle process(OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, processId));
    if (!process) {
        error = L"OpenProcess(" + std::to_wstring(processId) + L") failed: error " +
                std::to_wstring(GetLastError());
        return false;
    }
    if (!AssignProcessToJobObject(job, process.get())) {
        error = L"AssignProcessToJobObject failed: error " + std::to_wstring(GetLastError());
        return false;
    }
    return true;
}

std::wstring fromOemCodePage(const std::string &bytes) {
    if (bytes.empty())
        return {};
    const int size = static_cast<int>(bytes.size());
    // The first call only counts. As the byte count is passed explicitly, no terminating null is
    // included: the four bytes "ok\r\n" give a length of 4. Empty input has returned already,
    // because a size of 0 is an error here.
    const int length = MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), size, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), size, text.data(), length);
    return text;
}

} // namespace Win32Processes
