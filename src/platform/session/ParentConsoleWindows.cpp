/*
 * Passes attach() on to the Win32 helper and reports no result.
 */
#include "platform/session/ParentConsole.h"

#include "platform/session/win32/Win32Console.h"

void ParentConsole::attach() {
    Win32Console::attachParentConsole();
}
