#include "platform/repair/win32/RepairScript.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace {

const char *const kInternetSettings = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// Text in the OEM code page; false when a character has no exact counterpart there or the text cannot be
// converted at all. UTF-8 (Windows' "use Unicode UTF-8" option) and GB18030 refuse the best-fit flag and a
// default character, so the call fails with them; they hold every character, and only invalid input is
// to be refused.
bool toOemCodePage(const std::wstring &text, std::string &bytes) {
    if (text.empty())
        return true;
    const UINT codePage = GetOEMCP();
    const bool unicode = codePage == CP_UTF8 || codePage == 54936;
    const DWORD flags = unicode ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    const int size = static_cast<int>(text.size());
    BOOL lossy = FALSE;
    BOOL *const lossyOut = unicode ? nullptr : &lossy;
    const int length = WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, nullptr, lossyOut);
    if (length <= 0 || lossy)
        return false;
    bytes.assign(static_cast<size_t>(length), '\0');
    return WideCharToMultiByte(codePage, flags, text.data(), size, bytes.data(), length, nullptr, lossyOut) ==
               length &&
           !lossy;
}

// A path for a batch file: quoted, so that spaces, & ^ ( ) and the like are plain text, and with % doubled,
// which quotes do not protect. A path never holds a double quote.
bool batchQuoted(const std::wstring &path, std::string &quoted) {
    std::wstring escaped;
    for (const wchar_t c : path) {
        if (c == L'"' || c < L' ')
            return false;
        escaped += c;
        if (c == L'%')
            escaped += L'%';
    }
    std::string bytes;
    if (!toOemCodePage(escaped, bytes))
        return false;
    quoted = "\"" + bytes + "\"";
    return true;
}

} // namespace

namespace RepairScript {

std::wstring startupFolder() {
    wchar_t *path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Startup, KF_FLAG_DEFAULT, nullptr, &path)) && path != nullptr)
        folder = path;
    CoTaskMemFree(path);
    return folder;
}

std::string content(const std::wstring &clientPath, unsigned short clientPort) {
    // With delayed expansion on (cmd /V:ON, or the DelayedExpansion value under Command Processor) cmd
    // reads !...! in a line as a variable, even within quotes, and a client folder holding "!" would not
    // be found. Off for this script alone.
    std::string script = "@echo off\r\nsetlocal DisableDelayedExpansion\r\n";
    std::string client;
    if (!clientPath.empty() && batchQuoted(clientPath, client)) {
        // Lines, not a bracketed block: cmd expands %errorlevel% in a block before the block runs.
        script += "if not exist " + client + " goto fallback\r\n";
        script += client + " --restore-proxy\r\n";
        script += "exit /b %errorlevel%\r\n";
        script += ":fallback\r\n";
    }
    // Without the address the comparison would never match: a script that repairs nothing is not written.
    std::string server;
    const std::wstring address = std::wstring(kClientHost) + L":" + std::to_wstring(clientPort);
    if (!toOemCodePage(address, server) || server.empty())
        return {};
    // The third word of the value's line is its data; compared whole, not as a part of it.
    script += "for /f \"tokens=3\" %%v in ('reg query \"" + std::string(kInternetSettings) +
              "\" /v ProxyServer 2^>nul') do if \"%%v\"==\"" + server + "\" reg add \"" + kInternetSettings +
              "\" /v ProxyEnable /t REG_DWORD /d 0 /f >nul\r\n";
    return script;
}

} // namespace RepairScript
