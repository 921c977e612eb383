#include "platform/system/ProcessMemory.h"

#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <malloc.h>

// A window-sized block freed during the session goes back to the system, also after an earlier one did:
// glibc would otherwise serve the later ones from the heap, which keeps them for the rest of the run.
class TstProcessMemory : public QObject {
    Q_OBJECT
private slots:
    void laterLargeBlocksAreReturned() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer brings its own allocator");
#endif
        ProcessMemory::returnLargeBlocks();
        constexpr size_t kPicture = 480 * 860 * 4;
        for (int i = 0; i < 3; ++i) {
            const size_t before = mallinfo2().hblkhd;
            // Through a volatile pointer, so that an optimising compiler keeps the block.
            void *volatile block = std::malloc(kPicture);
            QVERIFY(block);
            std::memset(block, 1, kPicture);
            QVERIFY2(mallinfo2().hblkhd >= before + kPicture, "served from the heap, kept after it is freed");
            std::free(block);
            QCOMPARE(mallinfo2().hblkhd, before);
        }
    }
};

QTEST_GUILESS_MAIN(TstProcessMemory)
#include "tst_processmemory.moc"
