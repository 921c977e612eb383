#include "platform/system/ProcessMemory.h"

#include <cstdlib> // defines __GLIBC__ where glibc is the C library

#ifdef __GLIBC__
#include <malloc.h>
#endif

void ProcessMemory::returnLargeBlocks() {
#ifdef __GLIBC__
    // glibc serves blocks from 128 KiB up with their own mapping, but raises that bound to the largest
    // block freed so far; after the first freed window picture every later one stayed in the heap. A fixed
    // bound keeps the default and stops the raising.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}
