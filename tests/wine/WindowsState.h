#pragma once

// What the Windows tests under Wine read and set of the system: the user's Internet Settings in the
// registry and the programs running in Wine.

#include <QString>

#include <windows.h>

#include <tlhelp32.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace WindowsState {

inline const wchar_t *const kInternetSettings =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// Every value under a registry key and its subkeys, as the registry holds it: type and bytes.
using RegistryValues = std::map<std::wstring, std::pair<DWORD, std::vector<BYTE>>>;
inline void readKey(HKEY parent, const std::wstring &path, RegistryValues &out) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        wchar_t name[16384];
        DWORD nameLength = 16384, type = 0, size = 0;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        std::vector<BYTE> data(size);
        nameLength = 16384;
        RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data.data(), &size);
        data.resize(size);
        out[path + L"\\" + name] = {type, data};
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        readKey(parent, path + L"\\" + name, out);
    }
    RegCloseKey(key);
}
inline RegistryValues internetSettings() {
    RegistryValues values;
    readKey(HKEY_CURRENT_USER, kInternetSettings, values);
    return values;
}

// A text value of the current user; empty when there is none.
inline QString userText(const wchar_t *key, const wchar_t *name) {
    wchar_t buffer[1024] = {};
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return {};
    return QString::fromWCharArray(buffer);
}
inline QString settingText(const wchar_t *name) {
    return userText(kInternetSettings, name);
}
inline DWORD settingNumber(const wchar_t *name) {
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kInternetSettings, name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS)
        return DWORD(-1);
    return value;
}
inline bool setUserText(const wchar_t *key, const wchar_t *name, const QString &text) {
    const std::wstring value = text.toStdWString();
    return RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_SZ, value.c_str(),
                           DWORD((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}
inline bool setSetting(const wchar_t *name, const QString &text) {
    return setUserText(kInternetSettings, name, text);
}
inline bool setSetting(const wchar_t *name, DWORD value) {
    return RegSetKeyValueW(HKEY_CURRENT_USER, kInternetSettings, name, REG_DWORD, &value, sizeof value) ==
           ERROR_SUCCESS;
}

// The programs running in Wine under an image name (case as Windows ignores it).
inline int processesNamed(const wchar_t *image) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    int count = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        count += _wcsicmp(entry.szExeFile, image) == 0;
    CloseHandle(snapshot);
    return count;
}
inline int coresRunning() {
    return processesNamed(L"xray.exe");
}

} // namespace WindowsState
