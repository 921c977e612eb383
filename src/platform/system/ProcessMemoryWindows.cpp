#include "platform/system/ProcessMemory.h"

// The Windows heap serves window-sized blocks with mappings of their own and releases them when freed.
void ProcessMemory::returnFreedMemory() {}
