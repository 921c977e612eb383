#pragma once

// Finding the system's own programs and the user's processes. Standard library only in this header, so the
// Qt side never sees a Windows header.

#include <string>

namespace Win32Processes {

// The system folder (C:\Windows\System32), where the system's own commands are run from; a program of
// the same name in the working or program folder must never run instead. Empty when it cannot be found.
std::wstring systemFolder();

// True while a process of the current user other than this one runs the program `exeName` ("xray.exe",
// compared without case). Processes of other users are not looked at.
bool anyOfUserNamed(const std::wstring &exeName);

// Text written by a console program: console programs write in the OEM code page, not the ANSI one.
std::wstring fromOemCodePage(const std::string &bytes);

} // namespace Win32Processes
