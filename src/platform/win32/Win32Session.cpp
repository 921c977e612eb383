#include "platform/win32/Win32Session.h"

#include <windows.h>

#include <sddl.h>

#include <memory>
#include <vector>

namespace Win32Session {

std::wstring currentUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    const std::unique_ptr<void, decltype(&CloseHandle)> tokenGuard(token, &CloseHandle);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0)
        return {};
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        return {};
    wchar_t *text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid, &text))
        return {};
    std::wstring sid(text);
    LocalFree(text);
    return sid;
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
