#pragma once

// The logon script that repairs the system proxy after a forced shutdown, shared by the client and the
// Win32 tests that run it. Standard library only in this header.

#include <string>

namespace RepairScript {

// Below %APPDATA%, where the Startup folder is when the known-folder API cannot say.
inline constexpr const wchar_t *kStartupFolder = L"\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";
inline constexpr const wchar_t *kFileName = L"开机自动清除IE代理.bat";
inline constexpr const wchar_t *kClientHost = L"127.0.0.1";
inline constexpr unsigned short kClientPort = 10808;

// The user's Startup folder as the known-folder API gives it, so that a redirected Start menu works;
// empty when it cannot be had.
std::wstring startupFolder();

// The script, in the OEM code page that cmd.exe reads a batch file in. When `clientPath` exists at logon
// it runs `clientPath --restore-proxy`, which gives the user's own setting back; otherwise it switches the
// LAN proxy off only while ProxyServer is the client's address on `clientPort` (10808, or the port the
// client moved to because another program holds 10808), so that a proxy of the user's own, or of that
// program, stays on. A client path the code page cannot hold leaves out the first part. Empty when the
// client's address cannot be written in the code page: no script is better than one that repairs nothing.
std::string content(const std::wstring &clientPath, unsigned short clientPort = kClientPort);

} // namespace RepairScript
