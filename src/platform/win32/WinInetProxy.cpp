#include "WinInetProxy.h"

#include <windows.h>

#include <ras.h>
#include <wininet.h>

#include <map>
#include <vector>

namespace {

// ERROR_BUFFER_TOO_SMALL of <raserror.h>: RasEnumEntries needs a larger buffer.
constexpr DWORD kRasBufferTooSmall = 603;

std::wstring systemMessage(DWORD code) {
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        GetModuleHandleW(L"wininet.dll"), code, 0,
                                        reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::wstring text = L"error " + std::to_wstring(code);
    if (length > 0 && buffer != nullptr) {
        text += L": ";
        text.append(buffer, length);
        while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
            text.pop_back();
    }
    if (buffer != nullptr)
        LocalFree(buffer);
    return text;
}

// Names of the dial-up and VPN entries; each keeps its own proxy setting apart from the LAN one.
bool rasEntryNames(std::vector<std::wstring> &names, std::wstring &error) {
    DWORD bytes = sizeof(RASENTRYNAMEW);
    DWORD count = 0;
    std::vector<RASENTRYNAMEW> entries(1);
    entries[0].dwSize = sizeof(RASENTRYNAMEW);
    DWORD status = RasEnumEntriesW(nullptr, nullptr, entries.data(), &bytes, &count);
    if (status == kRasBufferTooSmall) {
        entries.resize(bytes / sizeof(RASENTRYNAMEW) + 1);
        for (auto &entry : entries) {
            ZeroMemory(&entry, sizeof(entry));
            entry.dwSize = sizeof(RASENTRYNAMEW);
        }
        bytes = static_cast<DWORD>(entries.size() * sizeof(RASENTRYNAMEW));
        status = RasEnumEntriesW(nullptr, nullptr, entries.data(), &bytes, &count);
    }
    if (status != ERROR_SUCCESS) {
        error = L"RasEnumEntries failed: " + systemMessage(status);
        return false;
    }
    for (DWORD i = 0; i < count; ++i)
        names.emplace_back(entries[i].szEntryName);
    return true;
}

// The automatic settings ("Automatically detect settings", a setup script) of a connection.
constexpr DWORD kAutomaticFlags = PROXY_TYPE_AUTO_DETECT | PROXY_TYPE_AUTO_PROXY_URL;

// The automatic settings that enable() switched off, per connection, so that disable() puts back what the
// user had instead of leaving them off for good.
std::map<std::wstring, DWORD> &switchedOffAutomatic() {
    static std::map<std::wstring, DWORD> saved;
    return saved;
}

// `connection` empty means the LAN settings.
bool queryFlags(const std::wstring &connection, DWORD &flags, std::wstring &error) {
    std::vector<wchar_t> connectionText(connection.begin(), connection.end());
    connectionText.push_back(L'\0');
    INTERNET_PER_CONN_OPTIONW option = {};
    option.dwOption = INTERNET_PER_CONN_FLAGS;
    INTERNET_PER_CONN_OPTION_LISTW list = {};
    list.dwSize = sizeof(list);
    list.pszConnection = connection.empty() ? nullptr : connectionText.data();
    list.dwOptionCount = 1;
    list.pOptions = &option;
    DWORD size = sizeof(list);
    if (!InternetQueryOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &size)) {
        error = L"InternetQueryOption(" + (connection.empty() ? std::wstring(L"LAN") : connection) +
                L") failed: " + systemMessage(GetLastError());
        return false;
    }
    flags = option.Value.dwValue;
    return true;
}

// `connection` empty means the LAN settings.
bool applyTo(const std::wstring &connection, DWORD flags, const std::wstring &server,
             const std::wstring &bypass, std::wstring &error) {
    std::vector<wchar_t> serverText(server.begin(), server.end());
    serverText.push_back(L'\0');
    std::vector<wchar_t> bypassText(bypass.begin(), bypass.end());
    bypassText.push_back(L'\0');
    std::vector<wchar_t> connectionText(connection.begin(), connection.end());
    connectionText.push_back(L'\0');

    INTERNET_PER_CONN_OPTIONW options[3] = {};
    options[0].dwOption = INTERNET_PER_CONN_FLAGS;
    options[0].Value.dwValue = flags;
    DWORD optionCount = 1;
    if (flags & PROXY_TYPE_PROXY) {
        options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
        options[1].Value.pszValue = serverText.data();
        options[2].dwOption = INTERNET_PER_CONN_PROXY_BYPASS;
        options[2].Value.pszValue = bypassText.data();
        optionCount = 3;
    }

    INTERNET_PER_CONN_OPTION_LISTW list = {};
    list.dwSize = sizeof(list);
    list.pszConnection = connection.empty() ? nullptr : connectionText.data();
    list.dwOptionCount = optionCount;
    list.dwOptionError = 0;
    list.pOptions = options;

    if (!InternetSetOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, sizeof(list))) {
        error = L"InternetSetOption(" + (connection.empty() ? std::wstring(L"LAN") : connection) +
                L") failed: " + systemMessage(GetLastError());
        return false;
    }
    return true;
}

bool applyEverywhere(bool proxyOn, const std::wstring &server, const std::wstring &bypass,
                     std::wstring &error) {
    std::vector<std::wstring> connections{std::wstring()};
    if (!rasEntryNames(connections, error))
        return false;
    auto &saved = switchedOffAutomatic();
    for (const auto &connection : connections) {
        DWORD current = 0;
        if (!queryFlags(connection, current, error))
            return false;
        DWORD flags = PROXY_TYPE_DIRECT;
        if (proxyOn) {
            // Automatic detection would take precedence over the core; it is off while connected.
            saved.emplace(connection, current & kAutomaticFlags);
            flags |= PROXY_TYPE_PROXY;
        } else {
            const auto it = saved.find(connection);
            flags |= it != saved.end() ? it->second : (current & kAutomaticFlags);
        }
        if (!applyTo(connection, flags, server, bypass, error))
            return false;
        if (!proxyOn)
            saved.erase(connection);
    }
    // Running programs read the settings again only after these two notifications.
    if (!InternetSetOptionW(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0)) {
        error = L"INTERNET_OPTION_SETTINGS_CHANGED failed: " + systemMessage(GetLastError());
        return false;
    }
    if (!InternetSetOptionW(nullptr, INTERNET_OPTION_REFRESH, nullptr, 0)) {
        error = L"INTERNET_OPTION_REFRESH failed: " + systemMessage(GetLastError());
        return false;
    }
    return true;
}

} // namespace

namespace WinInetProxy {

bool enable(const std::wstring &server, const std::wstring &bypass, std::wstring &error) {
    return applyEverywhere(true, server, bypass, error);
}

bool disable(std::wstring &error) {
    return applyEverywhere(false, std::wstring(), std::wstring(), error);
}

} // namespace WinInetProxy
