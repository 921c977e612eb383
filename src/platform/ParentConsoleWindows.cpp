#include "ParentConsole.h"

#include "win32/Win32Console.h"

void ParentConsole::attach() {
    Win32Console::attachParentConsole();
}
