#include "platform/win32/WinInetProxy.h"

#include <windows.h>

#include <ras.h>
#include <wininet.h>

#include <algorithm>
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

void addNote(std::wstring &notes, const std::wstring &line) {
    if (!notes.empty())
        notes += L'\n';
    notes += line;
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

// The automatic settings that enable() switched off, per connection, so that disable() puts back what the
// user had instead of leaving them off for good.
std::map<std::wstring, DWORD> &switchedOffAutomatic() {
    static std::map<std::wstring, DWORD> saved;
    return saved;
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

bool write(const ConnectionSetting &setting, std::wstring &error) {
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

// The proxy off, with the automatic settings that enable() took away given back.
bool switchOff(const std::wstring &connection, std::wstring &error) {
    auto &saved = switchedOffAutomatic();
    ConnectionSetting current;
    std::wstring queryError;
    DWORD automatic = query(connection, current, queryError) ? current.flags & kAutomaticFlags : 0;
    const auto it = saved.find(connection);
    if (it != saved.end())
        automatic = it->second;
    if (!applyTo(connection, PROXY_TYPE_DIRECT | automatic, std::wstring(), std::wstring(), error))
        return false;
    saved.erase(connection);
    return true;
}

// Running programs read the settings again only after these two notifications. The settings are already
// in place when one fails, and new connections read them, so it is a note, not a failure.
void notify(std::wstring &notes) {
    std::wstring failed;
    if (!InternetSetOptionW(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0))
        failed += L"INTERNET_OPTION_SETTINGS_CHANGED: " + systemMessage(GetLastError());
    if (!InternetSetOptionW(nullptr, INTERNET_OPTION_REFRESH, nullptr, 0))
        failed += (failed.empty() ? L"" : L"; ") + std::wstring(L"INTERNET_OPTION_REFRESH: ") +
                  systemMessage(GetLastError());
    if (!failed.empty())
        addNote(notes, L"running programs were not told of the new proxy setting (" + failed + L")");
}

// Dial-up/VPN entries after the LAN, each as best effort: one that cannot be written is a note.
void forEachEntry(const std::vector<std::wstring> &skip, std::wstring &notes,
                  bool (*change)(const std::wstring &, std::wstring &)) {
    std::vector<std::wstring> entries;
    std::wstring error;
    if (!rasEntryNames(entries, error)) {
        addNote(notes, L"dial-up/VPN entries left as they are: " + error);
        return;
    }
    for (const auto &entry : entries) {
        if (std::find(skip.begin(), skip.end(), entry) != skip.end())
            continue;
        if (!change(entry, error))
            addNote(notes, L"dial-up/VPN entry not changed: " + error);
    }
}

} // namespace

namespace WinInetProxy {

bool enable(const std::wstring &server, const std::wstring &bypass, std::wstring &error,
            std::wstring &notes) {
    std::vector<std::wstring> connections{std::wstring()};
    if (!rasEntryNames(connections, error))
        return false;
    auto &saved = switchedOffAutomatic();
    for (const auto &connection : connections) {
        ConnectionSetting current;
        if (!query(connection, current, error))
            return false;
        // Automatic detection would take precedence over the core; it is off while connected.
        saved.emplace(connection, current.flags & kAutomaticFlags);
        if (!applyTo(connection, PROXY_TYPE_DIRECT | PROXY_TYPE_PROXY, server, bypass, error))
            return false;
    }
    notify(notes);
    return true;
}

bool enable(const std::wstring &server, const std::wstring &bypass, std::wstring &error) {
    std::wstring notes;
    return enable(server, bypass, error, notes);
}

// The LAN first and on its own: a broken dial-up/VPN list must not leave the user pointed at a dead port.
bool disable(std::wstring &error, std::wstring &notes) {
    const bool lanCleared = switchOff(std::wstring(), error);
    forEachEntry({}, notes, &switchOff);
    notify(notes);
    return lanCleared;
}

bool disable(std::wstring &error) {
    std::wstring notes;
    return disable(error, notes);
}

bool read(const std::wstring &connection, ConnectionSetting &setting, std::wstring &error) {
    return query(connection, setting, error);
}

bool readAll(std::vector<ConnectionSetting> &settings, std::wstring &error) {
    std::vector<std::wstring> connections{std::wstring()};
    if (!rasEntryNames(connections, error))
        return false;
    std::vector<ConnectionSetting> found;
    for (const auto &connection : connections) {
        ConnectionSetting setting;
        if (!query(connection, setting, error))
            return false;
        found.push_back(setting);
    }
    settings = found;
    return true;
}

bool restore(const std::vector<ConnectionSetting> &settings, std::wstring &error, std::wstring &notes) {
    const auto lan = std::find_if(settings.begin(), settings.end(),
                                  [](const ConnectionSetting &s) { return s.connection.empty(); });
    const bool lanRestored = lan != settings.end() ? write(*lan, error) : switchOff(std::wstring(), error);
    std::vector<std::wstring> saved;
    for (const auto &setting : settings) {
        if (setting.connection.empty())
            continue;
        saved.push_back(setting.connection);
        std::wstring entryError;
        if (!write(setting, entryError))
            addNote(notes, L"dial-up/VPN entry not restored: " + entryError);
    }
    // Entries made while connected point at the core too.
    forEachEntry(saved, notes, &switchOff);
    // What enable() remembered is replaced by what was saved.
    if (lanRestored)
        switchedOffAutomatic().clear();
    notify(notes);
    return lanRestored;
}

} // namespace WinInetProxy
