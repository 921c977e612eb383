/*
 * Reads, writes and removes per-user Run values together with the marks that can switch them off.
 * The two live under separate keys, so read() tells whether a value is there and approved()
 * whether its mark lets it run. The changing calls clear error first and leave it empty on
 * success, which includes deleting something absent.
 */
#include <windows.h>

#include "platform/launch/win32/RunValue.h"

namespace RunValue {

namespace {
std::wstring describe(const wchar_t *what, LONG status) {
    return std::wstring(what) + L" failed with error " + std::to_wstring(status);
}

// Deletes one value under HKCU\`key`; a key or value that is not there is no failure.
void deleteValue(const wchar_t *key, const std::wstring &name, std::wstring &error) {
    const LONG status = RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND && status != ERROR_PATH_NOT_FOUND)
        error = describe(L"RegDeleteKeyValueW", status);
}
} // namespace

std::wstring commandLine(const std::wstring &program, const std::wstring &option) {
    if (program.empty())
        return {};
    for (const wchar_t c : program) {
        if (c == L'"' || c < L' ')
            return {};
    }
    return L"\"" + program + L"\" " + option;
}

bool read(const std::wstring &name, std::wstring &data) {
    const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, name.c_str(), flags, nullptr, nullptr, &size) !=
        ERROR_SUCCESS)
        return false;
    // A value may grow between the two calls.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The size is in bytes, the buffer in characters, with one to spare: 20 bytes give 11
        // characters, offered to the call as 22 bytes.
        std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
        DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        const LONG status =
            RegGetValueW(HKEY_CURRENT_USER, kRunKey, name.c_str(), flags, nullptr, buffer.data(), &bytes);
        if (status == ERROR_MORE_DATA) {
            size = bytes;
            continue;
        }
        if (status != ERROR_SUCCESS)
            return false;
        buffer.resize(bytes / sizeof(wchar_t));
        // The count includes the terminating null, which would make an otherwise equal text
        // compare unequal.
        while (!buffer.empty() && buffer.back() == L'\0')
            buffer.pop_back();
        data = buffer;
        return true;
    }
    return false;
}

void write(const std::wstring &name, const std::wstring &data, std::wstring &error) {
    error.clear();
    // The size is in bytes and must include the terminating null: three characters give 8.
    const LONG status = RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, name.c_str(), REG_SZ, data.c_str(),
                                        static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS)
        error = describe(L"RegSetKeyValueW(Run)", status);
}

void remove(const std::wstring &name, std::wstring &error) {
    error.clear();
    deleteValue(kRunKey, name, error);
    // If the value could not be deleted its mark stays, since dropping it would let a switched-off
    // value run again.
    if (error.empty())
        deleteValue(kApprovedKey, name, error);
}

bool approved(const std::wstring &name) {
    BYTE mark[64] = {};
    DWORD size = sizeof(mark);
    // A mark that is absent, empty or unreadable counts as not switched off. Otherwise the lowest
    // bit decides: a first byte of 2 is on, 3 is off.
    if (RegGetValueW(HKEY_CURRENT_USER, kApprovedKey, name.c_str(), RRF_RT_REG_BINARY, nullptr, mark,
                     &size) != ERROR_SUCCESS ||
        size == 0)
        return true;
    return (mark[0] & 1) == 0;
}

void clearMark(const std::wstring &name, std::wstring &error) {
    error.clear();
    deleteValue(kApprovedKey, name, error);
}

} // namespace RunValue
