#include "platform/system/ProcessMemory.h"

#include <cstdlib> // defines __GLIBC__ where glibc is the C library

#ifdef __GLIBC__
#include <malloc.h>
#endif

void ProcessMemory::returnFreedMemory() {
#ifdef __GLIBC__
    // glibc keeps a freed block that lies inside its heap resident; only a trim gives its pages back. (A
    // fixed mapping bound would instead map and unmap, and fault in, every large block on each use.)
    malloc_trim(0);
#endif
}
