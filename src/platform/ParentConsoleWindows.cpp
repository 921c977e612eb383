/*
 * Passes the call straight on to the Win32 console helper.
 */
#include "platform/ParentConsole.h"

#include "platform/win32/Win32Console.h"

void ParentConsole::attach() {
    Win32Console::attachParentConsole();
}
