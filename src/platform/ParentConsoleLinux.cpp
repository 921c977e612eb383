#include "ParentConsole.h"

void ParentConsole::attach() {}
