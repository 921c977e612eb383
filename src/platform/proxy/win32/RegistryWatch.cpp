/*
 * Watches the current user's Internet Settings key and reports a change by signalling an event.
 * open() acquires the key and the event, then each arm() requests a single notification. close()
 * releases both and runs at the start of open() and in the destructor as well.
 */
#include <windows.h>

#include "platform/proxy/win32/RegistryWatch.h"

namespace RegistryWatch {

namespace {
const wchar_t *const kInternetSettings = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

std::wstring describe(const wchar_t *what, LONG status) {
    return std::wstring(what) + L" failed with error " + std::to_wstring(status);
}
} // namespace

Watch::~Watch() {
    close();
}

bool Watch::open(std::wstring &error) {
    close();
    HKEY key = nullptr;
    const LONG status = RegOpenKeyExW(HKEY_CURRENT_USER, kInternetSettings, 0, KEY_NOTIFY, &key);
    if (status != ERROR_SUCCESS) {
        error = describe(L"RegOpenKeyExW(Internet Settings)", status);
        return false;
    }
    m_key = key;
    // Manual reset: it stays signalled until arm() asks for the next change.
    m_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!m_event) {
        // The error code is read before close(), whose own system calls could overwrite it.
        error = describe(L"CreateEventW", static_cast<LONG>(GetLastError()));
        close();
        return false;
    }
    return true;
}

bool Watch::arm(std::wstring &error) {
    if (!m_key || !m_event) {
        error = L"the watch is not open";
        return false;
    }
    // Reset comes before registering; the other way round, a change arriving between the two calls
    // would have its signal wiped out.
    ResetEvent(static_cast<HANDLE>(m_event));
    // The first TRUE includes subkeys; the last makes the call return at once and signal the event
    // later.
    const LONG status = RegNotifyChangeKeyValue(static_cast<HKEY>(m_key), TRUE,
                                                REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET,
                                                static_cast<HANDLE>(m_event), TRUE);
    if (status != ERROR_SUCCESS) {
        error = describe(L"RegNotifyChangeKeyValue", status);
        return false;
    }
    return true;
}

void Watch::close() {
    // Closing the key ends a pending notification.
    if (m_key)
        RegCloseKey(static_cast<HKEY>(m_key));
    if (m_event)
        CloseHandle(static_cast<HANDLE>(m_event));
    // Cleared so that a repeated close() does nothing and arm() refuses until the next open().
    m_key = nullptr;
    m_event = nullptr;
}

} // namespace RegistryWatch
