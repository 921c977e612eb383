/*
 * An empty attach(), so that main can call it on either platform.
 */
#include "platform/session/ParentConsole.h"

void ParentConsole::attach() {}
