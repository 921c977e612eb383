/*
 * Counts each write, but changes the flags only on success.
 */
#include "platform/fake/FakeStartupRepair.h"

PlatformResult FakeStartupRepair::write() {
    ++writeCount;
    if (writeResult.ok) {
        present = true;
        outdated = false;
    }
    return writeResult;
}
