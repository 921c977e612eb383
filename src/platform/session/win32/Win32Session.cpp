#include "platform/session/win32/Win32Session.h"

#include <windows.h>

#include <sddl.h>

#include <memory>
#include <vector>

namespace Win32Session {

std::vector<unsigned char> userSidOf(void *process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    const std::unique_ptr<void, decltype(&CloseHandle)> tokenGuard(token, &CloseHandle);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0)
        return {};
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        return {};
    const PSID sid = reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid;
    if (!IsValidSid(sid))
        return {};
    const auto *bytes = static_cast<const unsigned char *>(sid);
    return std::vector<unsigned char>(bytes, bytes + GetLengthSid(sid));
}

std::wstring currentUserSid() {
    std::vector<unsigned char> sid = userSidOf(GetCurrentProcess());
    wchar_t *text = nullptr;
    if (sid.empty() || !ConvertSidToStringSidW(sid.data(), &text))
        return {};
    std::wstring result(text);
    LocalFree(text);
    return result;
}

MutexState holdMutex(const std::wstring &name, std::wstring &error) {
    // Deliberately never closed: the handle is the claim, and the system releases it with the process.
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    const DWORD code = GetLastError();
    if (mutex == nullptr) {
        // A name held by another user's object in the same namespace.
        error = L"CreateMutex(" + name + L") failed: error " + std::to_wstring(code);
        return MutexState::Failed;
    }
    if (code == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return MutexState::Existed;
    }
    return MutexState::Created;
}

} // namespace Win32Session
