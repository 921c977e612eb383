/*
 * Identifies users by the SID in a process token, and shares state between processes through named
 * kernel objects. holdMutex() and leaveNote() keep their handle open on success, which holds the
 * name until the process ends. readNote() opens such an object by name, copies the text out and
 * closes it again. It relies on the layout and size that leaveNote() writes, so the two must
 * change together.
 */
#include "platform/session/win32/Win32Session.h"

#include <windows.h>

#include <sddl.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace Win32Session {

std::vector<unsigned char> userSidOf(void *process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    const std::unique_ptr<void, decltype(&CloseHandle)> tokenGuard(token, &CloseHandle);
    DWORD size = 0;
    // Called without a buffer to learn the size needed; `size` stays 0 when even that fails.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0)
        return {};
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        return {};
    // The SID lies inside `buffer`, which goes away on return, so its bytes are copied out below.
    // As plain bytes, two SIDs can be compared with ==.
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
    // The system allocated `text`, so it is copied and then given back with LocalFree.
    std::wstring result(text);
    LocalFree(text);
    return result;
}

MutexState holdMutex(const std::wstring &name, std::wstring &error) {
    // Deliberately never closed: the handle is the claim, and the system releases it with the process.
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    // Read at once, before another call can change it: a new and an existing mutex both give a
    // valid handle, and only this code tells them apart.
    const DWORD code = GetLastError();
    if (mutex == nullptr) {
        // A name held by another user's object in the same namespace.
        error = L"CreateMutex(" + name + L") failed: error " + std::to_wstring(code);
        return MutexState::Failed;
    }
    if (code == ERROR_ALREADY_EXISTS) {
        // Only the creator keeps a handle, so a process that gets Existed does not prolong the
        // claim.
        CloseHandle(mutex);
        return MutexState::Existed;
    }
    return MutexState::Created;
}

namespace {
// A note is its length, then its characters.
constexpr DWORD kNoteBytes = static_cast<DWORD>(sizeof(std::uint32_t) + kMaxNoteChars * sizeof(wchar_t));
} // namespace

// With two-byte characters the object takes 4 + 256 * 2 = 516 bytes; "abc" is stored as the number
// 3 in four bytes, then six bytes of text without a terminator.
bool leaveNote(const std::wstring &name, const std::wstring &text, std::wstring &error) {
    if (text.size() > kMaxNoteChars) {
        error = L"the note is too long";
        return false;
    }
    // Deliberately never closed, like the mutex: the object lives as long as one handle does.
    const HANDLE mapping =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kNoteBytes, name.c_str());
    const DWORD code = GetLastError();
    if (mapping == nullptr) {
        error = L"CreateFileMapping(" + name + L") failed: error " + std::to_wstring(code);
        return false;
    }
    // Creating over an existing name opens that object, so going on would overwrite a note left
    // earlier.
    if (code == ERROR_ALREADY_EXISTS) {
        CloseHandle(mapping);
        error = name + L" exists already";
        return false;
    }
    void *view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, kNoteBytes);
    if (view == nullptr) {
        error = L"MapViewOfFile(" + name + L") failed: error " + std::to_wstring(GetLastError());
        CloseHandle(mapping);
        return false;
    }
    const auto length = static_cast<std::uint32_t>(text.size());
    std::memcpy(view, &length, sizeof(length));
    std::memcpy(static_cast<unsigned char *>(view) + sizeof(length), text.data(),
                text.size() * sizeof(wchar_t));
    // Only the view goes; the open mapping handle keeps the text available.
    UnmapViewOfFile(view);
    return true;
}

std::wstring readNote(const std::wstring &name) {
    const HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
    if (mapping == nullptr)
        return {};
    const std::unique_ptr<void, decltype(&CloseHandle)> guard(mapping, &CloseHandle);
    const void *view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kNoteBytes);
    if (view == nullptr)
        return {};
    std::uint32_t length = 0;
    std::memcpy(&length, view, sizeof(length));
    std::wstring text;
    // The length comes from shared memory, and one above 256 would read past the mapped bytes, so
    // it gives an empty text. A new object starts zeroed, so a note not yet filled in also reads
    // as empty.
    if (length <= kMaxNoteChars) {
        text.resize(length);
        std::memcpy(text.data(), static_cast<const unsigned char *>(view) + sizeof(length),
                    length * sizeof(wchar_t));
    }
    UnmapViewOfFile(view);
    return text;
}

} // namespace Win32Session
