// The client's WinINet proxy code, run under Wine, read back the way Windows holds the setting.
//
// What Wine 8 does not implement, so the cases that need it are skipped under Wine and named here:
//  - INTERNET_OPTION_REFRESH with a null handle fails with 12018 (ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
//    Windows accepts it.
//  - Querying INTERNET_PER_CONN_FLAGS_UI fails with 87 (ERROR_INVALID_PARAMETER).
//  - INTERNET_PER_CONN_FLAGS keeps only PROXY_TYPE_PROXY: automatic detection and a setup script
//    (PROXY_TYPE_AUTO_DETECT, PROXY_TYPE_AUTO_PROXY_URL) read back as off, and
//    INTERNET_PER_CONN_AUTOCONFIG_URL is not stored.
//  - INTERNET_PER_CONN_PROXY_BYPASS is not stored: no ProxyOverride value, and the query gives nothing.

#include "Win32Test.h"
#include "platform/proxy/win32/WinInetProxy.h"

#include <wininet.h>

#include <vector>

using namespace Win32Test;

namespace {

// The proxy-setting fixes (notification failures after the settings were written do not fail a set or a
// clear; the user's own proxy saved and given back). A case that fails for want of them would be skipped
// while this is false.
constexpr bool kWinInetFixesMerged = true;
const std::wstring kNeedsFixes = L"needs the WinINet fixes: ";

const std::wstring kServer = L"127.0.0.1:10808";
const std::wstring kLan;

WinInetProxy::Connections &lan() {
    return *WinInetProxy::systemConnections();
}
// The list the client sets for a user whose own exceptions were "intranet.example;<local>": theirs first,
// then this machine and the private networks.
const std::wstring kBypass =
    L"intranet.example;<local>;localhost;127.*;[::1];10.*;172.16.*;172.17.*;172.18.*;"
    L"172.19.*;172.20.*;172.21.*;172.22.*;172.23.*;172.24.*;172.25.*;172.26.*;"
    L"172.27.*;172.28.*;172.29.*;172.30.*;172.31.*;192.168.*;169.254.*;[fe8*];[fe9*];"
    L"[fea*];[feb*];*.local";

// The LAN settings through the per-connection options, as every program reads them.
bool setOptions(INTERNET_PER_CONN_OPTIONW *options, DWORD count) {
    INTERNET_PER_CONN_OPTION_LISTW list = {};
    list.dwSize = sizeof(list);
    list.dwOptionCount = count;
    list.pOptions = options;
    return InternetSetOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, sizeof(list)) != FALSE;
}

bool queryOption(INTERNET_PER_CONN_OPTIONW &option) {
    INTERNET_PER_CONN_OPTION_LISTW list = {};
    list.dwSize = sizeof(list);
    list.dwOptionCount = 1;
    list.pOptions = &option;
    DWORD size = sizeof(list);
    return InternetQueryOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &size) != FALSE;
}

DWORD flags() {
    INTERNET_PER_CONN_OPTIONW option = {};
    option.dwOption = INTERNET_PER_CONN_FLAGS;
    return queryOption(option) ? option.Value.dwValue : 0;
}

std::wstring textOption(DWORD which) {
    INTERNET_PER_CONN_OPTIONW option = {};
    option.dwOption = which;
    if (!queryOption(option) || option.Value.pszValue == nullptr)
        return {};
    std::wstring text = option.Value.pszValue;
    GlobalFree(option.Value.pszValue);
    return text;
}

// Every case starts from a machine with no proxy and no automatic settings.
void resetSettings() {
    INTERNET_PER_CONN_OPTIONW option = {};
    option.dwOption = INTERNET_PER_CONN_FLAGS;
    option.Value.dwValue = PROXY_TYPE_DIRECT;
    setOptions(&option, 1);
    for (const wchar_t *name : {L"ProxyServer", L"ProxyOverride", L"AutoConfigURL"})
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kInternetSettings, name);
    writeDword(L"ProxyEnable", 0);
}

// A failure that is only the refresh notification Wine lacks, after the settings were written.
bool onlyTheNotificationFailed(const std::wstring &error) {
    return error.find(L"INTERNET_OPTION_REFRESH") != std::wstring::npos ||
           error.find(L"INTERNET_OPTION_SETTINGS_CHANGED") != std::wstring::npos;
}

void enableWritesTheProxy(Case &c) {
    resetSettings();
    std::wstring error;
    lan().enable(kLan, kServer, kBypass, error);
    c.check(readDword(L"ProxyEnable", 99) == 1, L"ProxyEnable is 1 after enable");
    c.check(readText(L"ProxyServer", L"<none>") == kServer, L"ProxyServer is \"127.0.0.1:10808\"");
    c.check((flags() & PROXY_TYPE_PROXY) != 0, L"the LAN flags name the proxy");
    lan().switchOff(kLan, error);
}

// Whether the system stores a bypass list written through the per-connection options (Wine 8 does not).
bool systemKeepsBypassLists() {
    resetSettings();
    std::wstring bypass = L"probe.example";
    INTERNET_PER_CONN_OPTIONW option = {};
    option.dwOption = INTERNET_PER_CONN_PROXY_BYPASS;
    option.Value.pszValue = bypass.data();
    const bool kept = setOptions(&option, 1) && textOption(INTERNET_PER_CONN_PROXY_BYPASS) == bypass;
    resetSettings();
    return kept;
}

const std::wstring kNoBypassLists = L"the system does not keep a bypass list written through "
                                    L"INTERNET_PER_CONN_PROXY_BYPASS (Wine 8)";

// The local network and the user's own exceptions never go through the core.
void enableWritesTheBypassList(Case &c) {
    if (!systemKeepsBypassLists()) {
        c.skip(kNoBypassLists);
        return;
    }
    std::wstring error;
    lan().enable(kLan, kServer, kBypass, error);
    c.check(readText(L"ProxyOverride", L"<none>") == kBypass, L"ProxyOverride holds the bypass list");
    lan().switchOff(kLan, error);
}

void disableSwitchesTheProxyOff(Case &c) {
    resetSettings();
    std::wstring error;
    lan().enable(kLan, kServer, kBypass, error);
    lan().switchOff(kLan, error);
    c.check(readDword(L"ProxyEnable", 99) == 0, L"ProxyEnable is 0 after disable");
    c.check((flags() & PROXY_TYPE_PROXY) == 0, L"the LAN flags no longer name the proxy");
    // The address stays, so that a later clear still knows the setting as the client's and gives the
    // user's saved one back.
    c.check(readText(L"ProxyServer", L"<none>") == kServer, L"ProxyServer still names the client");
}

// Settings written is success: Windows programs read them on their next connection even when a
// notification fails.
void setAndClearReportSuccess(Case &c) {
    resetSettings();
    std::wstring enableError;
    const bool enabled = lan().enable(kLan, kServer, kBypass, enableError);
    const bool written = readDword(L"ProxyEnable", 99) == 1;
    std::wstring disableError;
    const bool disabled = lan().switchOff(kLan, disableError);
    if (!kWinInetFixesMerged && written &&
        ((!enabled && onlyTheNotificationFailed(enableError)) ||
         (!disabled && onlyTheNotificationFailed(disableError)))) {
        c.skip(kNeedsFixes + L"a failed notification fails the call (" + enableError + L"; " + disableError +
               L"); Wine: INTERNET_OPTION_REFRESH with a null handle fails with 12018");
        return;
    }
    c.check(enabled, L"enable reports success: " + enableError);
    c.check(disabled, L"disable reports success: " + disableError);
}

// A user with automatic detection and a setup script gets both back after a disconnect: without them there
// is no way out at the office.
void disableGivesBackAutomaticSettings(Case &c) {
    resetSettings();
    const std::wstring script = L"http://wpad.example/proxy.pac";
    std::wstring scriptText = script;
    INTERNET_PER_CONN_OPTIONW options[2] = {};
    options[0].dwOption = INTERNET_PER_CONN_FLAGS;
    options[0].Value.dwValue = PROXY_TYPE_DIRECT | PROXY_TYPE_AUTO_DETECT | PROXY_TYPE_AUTO_PROXY_URL;
    options[1].dwOption = INTERNET_PER_CONN_AUTOCONFIG_URL;
    options[1].Value.pszValue = scriptText.data();
    if (!c.check(setOptions(options, 2), L"the automatic settings can be written"))
        return;
    const DWORD before = flags();
    if ((before & (PROXY_TYPE_AUTO_DETECT | PROXY_TYPE_AUTO_PROXY_URL)) !=
            (PROXY_TYPE_AUTO_DETECT | PROXY_TYPE_AUTO_PROXY_URL) ||
        textOption(INTERNET_PER_CONN_AUTOCONFIG_URL) != script) {
        c.skip(L"the system does not keep automatic detection or a setup script through "
               L"INTERNET_PER_CONN_FLAGS (Wine 8: the flags read back as " +
               std::to_wstring(before) + L", the script address is not stored)");
        return;
    }
    // What the client saves before it connects and writes back at the disconnect.
    WinInetProxy::ConnectionSetting saved;
    std::wstring error;
    if (!c.check(lan().read(kLan, saved, error), L"the setting can be read: " + error))
        return;
    lan().enable(kLan, kServer, kBypass, error);
    c.check((flags() & PROXY_TYPE_PROXY) != 0, L"the proxy is on while connected");
    c.check(lan().write(saved, error), L"the saved setting is written back: " + error);
    const DWORD after = flags();
    const bool back = (after & PROXY_TYPE_AUTO_DETECT) != 0 && (after & PROXY_TYPE_AUTO_PROXY_URL) != 0 &&
                      textOption(INTERNET_PER_CONN_AUTOCONFIG_URL) == script;
    if (!back && !kWinInetFixesMerged) {
        c.skip(kNeedsFixes + L"automatic detection and the setup script are not given back (flags " +
               std::to_wstring(after) + L")");
        return;
    }
    c.check((after & PROXY_TYPE_AUTO_DETECT) != 0, L"automatic detection is on again");
    c.check((after & PROXY_TYPE_AUTO_PROXY_URL) != 0, L"the setup script is on again");
    c.check(textOption(INTERNET_PER_CONN_AUTOCONFIG_URL) == script,
            L"the setup script address is the user's");
    c.check((after & PROXY_TYPE_PROXY) == 0, L"the client's proxy is off");
}

// A user who had a proxy of their own finds its server and bypass list as they were.
void disableGivesBackTheUsersProxy(Case &c) {
    const bool keepsBypass = systemKeepsBypassLists();
    std::wstring server = L"10.1.2.3:3128";
    std::wstring bypass = L"intranet.example;<local>";
    INTERNET_PER_CONN_OPTIONW options[3] = {};
    options[0].dwOption = INTERNET_PER_CONN_FLAGS;
    options[0].Value.dwValue = PROXY_TYPE_DIRECT | PROXY_TYPE_PROXY;
    options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
    options[1].Value.pszValue = server.data();
    options[2].dwOption = INTERNET_PER_CONN_PROXY_BYPASS;
    options[2].Value.pszValue = bypass.data();
    if (!c.check(setOptions(options, 3), L"the user's proxy can be written"))
        return;
    WinInetProxy::ConnectionSetting saved;
    std::wstring error;
    if (!c.check(lan().read(kLan, saved, error), L"the setting can be read: " + error))
        return;
    lan().enable(kLan, kServer, kBypass, error);
    c.check(readText(L"ProxyServer", L"<none>") == kServer, L"the client's proxy is set while connected");
    c.check(lan().write(saved, error), L"the saved setting is written back: " + error);
    const std::wstring serverAfter = readText(L"ProxyServer", L"<none>");
    // Where the system keeps no bypass list (Wine), only the server can be compared.
    const std::wstring bypassAfter = keepsBypass ? readText(L"ProxyOverride", L"<none>") : L"<not kept here>";
    const bool bypassBack = !keepsBypass || bypassAfter == bypass;
    if ((serverAfter != server || !bypassBack) && !kWinInetFixesMerged) {
        c.skip(kNeedsFixes + L"the user's own proxy is not given back (ProxyServer \"" + serverAfter +
               L"\", ProxyOverride \"" + bypassAfter + L"\")");
        return;
    }
    c.check(serverAfter == server, L"ProxyServer is the user's again, not \"" + serverAfter + L"\"");
    c.check(bypassBack, L"ProxyOverride is the user's again, not \"" + bypassAfter + L"\"");
}

} // namespace

int main() {
    const int status = run({
        {"enableWritesTheProxy", enableWritesTheProxy},
        {"enableWritesTheBypassList", enableWritesTheBypassList},
        {"disableSwitchesTheProxyOff", disableSwitchesTheProxyOff},
        {"setAndClearReportSuccess", setAndClearReportSuccess},
        {"disableGivesBackAutomaticSettings", disableGivesBackAutomaticSettings},
        {"disableGivesBackTheUsersProxy", disableGivesBackTheUsersProxy},
    });
    resetSettings();
    return status;
}
