#include "platform/fake/FakeStartupRepair.h"

PlatformResult FakeStartupRepair::write() {
    ++writeCount;
    if (writeResult.ok)
        present = true;
    return writeResult;
}
