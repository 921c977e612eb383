/*
 * Attaching does nothing in this build, so callers need no platform check.
 */
#include "platform/ParentConsole.h"

void ParentConsole::attach() {}
