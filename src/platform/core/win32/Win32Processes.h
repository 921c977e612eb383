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

// The current user as taskkill's USERNAME filter names it: "DOMAIN\user" (the computer's name for a local
// account). Empty when it cannot be read.
std::wstring currentUserName();

// Puts the process into a job object of this process that ends every process in it when this process
// ends, however it ends (a crash, "End task"). On failure returns false and fills `error`.
bool endsWithThisProcess(unsigned long processId, std::wstring &error);

// Text written by a console program: console programs write in the OEM code page, not the ANSI one.
std::wstring fromOemCodePage(const std::string &bytes);

} // namespace Win32Processes
