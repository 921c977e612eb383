#include "platform/proxy/win32/WinInetProxy.h"

#include <windows.h>

#include <ras.h>
#include <wininet.h>

#include <map>
#include <vector>

namespace {

static_assert(WinInetProxy::kDirect == PROXY_TYPE_DIRECT && WinInetProxy::kProxy == PROXY_TYPE_PROXY &&
              WinInetProxy::kAutoProxyUrl == PROXY_TYPE_AUTO_PROXY_URL &&
              WinInetProxy::kAutoDetect == PROXY_TYPE_AUTO_DETECT);

using WinInetProxy::ConnectionSetting;

// ERROR_BUFFER_TOO_SMALL of <raserror.h>: RasEnumEntries needs a larger buffer.
constexpr DWORD kRasBufferTooSmall = 603;

// The automatic settings ("Automatically detect settings", a setup script) of a connection.
constexpr DWORD kAutomaticFlags = PROXY_TYPE_AUTO_DETECT | PROXY_TYPE_AUTO_PROXY_URL;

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

std::wstring label(const std::wstring &connection) {
    return connection.empty() ? std::wstring(L"LAN") : connection;
}

// WinINet wants writable, terminated texts.
std::vector<wchar_t> terminated(const std::wstring &text) {
    std::vector<wchar_t> buffer(text.begin(), text.end());
    buffer.push_back(L'\0');
    return buffer;
}

// Texts that InternetQueryOption hands out belong to the caller.
std::wstring takeText(wchar_t *text) {
    std::wstring result = text != nullptr ? std::wstring(text) : std::wstring();
    if (text != nullptr)
        GlobalFree(text);
    return result;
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

// The flags as the Internet Options dialog shows them: INTERNET_PER_CONN_FLAGS_UI keeps "Automatically
// detect settings" also when no discovery server answered, where the plain flags leave it out. Systems
// that do not know it refuse the whole query, which is then asked again with the plain flags.
bool query(const std::wstring &connection, ConnectionSetting &setting, std::wstring &error) {
    std::vector<wchar_t> name = terminated(connection);
    // Only the last refusal is the answer; the first is the expected one of an older system.
    std::wstring failure;
    for (const DWORD flagsOption : {DWORD(INTERNET_PER_CONN_FLAGS_UI), DWORD(INTERNET_PER_CONN_FLAGS)}) {
        INTERNET_PER_CONN_OPTIONW options[4] = {};
        options[0].dwOption = flagsOption;
        options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
        options[2].dwOption = INTERNET_PER_CONN_PROXY_BYPASS;
        options[3].dwOption = INTERNET_PER_CONN_AUTOCONFIG_URL;
        INTERNET_PER_CONN_OPTION_LISTW list = {};
        list.dwSize = sizeof(list);
        list.pszConnection = connection.empty() ? nullptr : name.data();
        list.dwOptionCount = 4;
        list.pOptions = options;
        DWORD size = sizeof(list);
        if (InternetQueryOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &size)) {
            setting.connection = connection;
            setting.flags = options[0].Value.dwValue;
            setting.server = takeText(options[1].Value.pszValue);
            setting.bypass = takeText(options[2].Value.pszValue);
            setting.autoConfigUrl = takeText(options[3].Value.pszValue);
            return true;
        }
        failure = L"InternetQueryOption(" + label(connection) + L") failed: " + systemMessage(GetLastError());
    }
    error = failure;
    return false;
}

bool setOptions(const std::wstring &connection, INTERNET_PER_CONN_OPTIONW *options, DWORD count,
                std::wstring &error) {
    std::vector<wchar_t> name = terminated(connection);
    INTERNET_PER_CONN_OPTION_LISTW list = {};
    list.dwSize = sizeof(list);
    list.pszConnection = connection.empty() ? nullptr : name.data();
    list.dwOptionCount = count;
    list.dwOptionError = 0;
    list.pOptions = options;
    if (!InternetSetOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, sizeof(list))) {
        error = L"InternetSetOption(" + label(connection) + L") failed: " + systemMessage(GetLastError());
        return false;
    }
    return true;
}

// Writes are always with the plain flags, as Microsoft documents; the UI flags are for reading only.
bool applyTo(const std::wstring &connection, DWORD flags, const std::wstring &server,
             const std::wstring &bypass, std::wstring &error) {
    std::vector<wchar_t> serverText = terminated(server);
    std::vector<wchar_t> bypassText = terminated(bypass);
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
    return setOptions(connection, options, optionCount, error);
}

// Only the flags: the server and bypass texts the user may come back to stay.
bool applyFlags(const std::wstring &connection, DWORD flags, std::wstring &error) {
    INTERNET_PER_CONN_OPTIONW option = {};
    option.dwOption = INTERNET_PER_CONN_FLAGS;
    option.Value.dwValue = flags;
    return setOptions(connection, &option, 1, error);
}

bool writeAll(const ConnectionSetting &setting, std::wstring &error) {
    std::vector<wchar_t> serverText = terminated(setting.server);
    std::vector<wchar_t> bypassText = terminated(setting.bypass);
    std::vector<wchar_t> scriptText = terminated(setting.autoConfigUrl);
    INTERNET_PER_CONN_OPTIONW options[4] = {};
    options[0].dwOption = INTERNET_PER_CONN_FLAGS;
    options[0].Value.dwValue = setting.flags;
    options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
    options[1].Value.pszValue = serverText.data();
    options[2].dwOption = INTERNET_PER_CONN_PROXY_BYPASS;
    options[2].Value.pszValue = bypassText.data();
    options[3].dwOption = INTERNET_PER_CONN_AUTOCONFIG_URL;
    options[3].Value.pszValue = scriptText.data();
    return setOptions(setting.connection, options, 4, error);
}

// Running programs read the settings again only after these two notifications.
bool notifyAll(std::wstring &error) {
    std::wstring failed;
    if (!InternetSetOptionW(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0))
        failed += L"INTERNET_OPTION_SETTINGS_CHANGED: " + systemMessage(GetLastError());
    if (!InternetSetOptionW(nullptr, INTERNET_OPTION_REFRESH, nullptr, 0))
        failed += (failed.empty() ? L"" : L"; ") + std::wstring(L"INTERNET_OPTION_REFRESH: ") +
                  systemMessage(GetLastError());
    if (failed.empty())
        return true;
    error = L"running programs were not told of the new proxy setting (" + failed + L")";
    return false;
}

class SystemConnections : public WinInetProxy::Connections {
public:
    bool entryNames(std::vector<std::wstring> &names, std::wstring &error) override {
        return rasEntryNames(names, error);
    }

    bool read(const std::wstring &connection, ConnectionSetting &setting, std::wstring &error) override {
        return query(connection, setting, error);
    }

    bool write(const ConnectionSetting &setting, std::wstring &error) override {
        if (!writeAll(setting, error))
            return false;
        // What was saved replaces what enable() remembered.
        m_switchedOffAutomatic.erase(setting.connection);
        return true;
    }

    bool enable(const std::wstring &connection, const std::wstring &server, const std::wstring &bypass,
                std::wstring &error) override {
        ConnectionSetting current;
        if (!query(connection, current, error))
            return false;
        // Automatic detection would take precedence over the core; it is off while connected.
        m_switchedOffAutomatic.emplace(connection, current.flags & kAutomaticFlags);
        return applyTo(connection, PROXY_TYPE_DIRECT | PROXY_TYPE_PROXY, server, bypass, error);
    }

    bool switchOff(const std::wstring &connection, std::wstring &error) override {
        ConnectionSetting current;
        std::wstring queryError;
        DWORD automatic = query(connection, current, queryError) ? current.flags & kAutomaticFlags : 0;
        const auto it = m_switchedOffAutomatic.find(connection);
        if (it != m_switchedOffAutomatic.end())
            automatic = it->second;
        if (!applyFlags(connection, PROXY_TYPE_DIRECT | automatic, error))
            return false;
        m_switchedOffAutomatic.erase(connection);
        return true;
    }

    bool notify(std::wstring &error) override { return notifyAll(error); }

private:
    // The automatic settings that enable() switched off, per connection, so that switchOff() puts back
    // what the user had instead of leaving them off for good.
    std::map<std::wstring, DWORD> m_switchedOffAutomatic;
};

} // namespace

namespace WinInetProxy {

std::shared_ptr<Connections> systemConnections() {
    static const std::shared_ptr<Connections> connections = std::make_shared<SystemConnections>();
    return connections;
}

} // namespace WinInetProxy
