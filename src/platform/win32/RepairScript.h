#pragma once

// The logon script that switches the Internet Settings proxy off, shared by the client and the Win32 tests
// that run it. Plain constants, no headers.

namespace RepairScript {

// Below %APPDATA%.
inline constexpr const wchar_t *kStartupFolder = L"\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";
inline constexpr const wchar_t *kFileName = L"开机自动清除IE代理.bat";
// One line without a line end, plain ASCII.
inline constexpr const char *kContent =
    "reg add \"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet "
    "Settings\" /v ProxyEnable /t REG_DWORD /d 0 /f";

} // namespace RepairScript
