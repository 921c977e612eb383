#include "platform/system/ProcessMemory.h"

#include <QFile>
#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <unistd.h>

namespace {
qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}
} // namespace

// A window-sized picture freed inside the heap leaves the resident set once the heap is told so. glibc
// serves such blocks from its heap once a larger one was freed, and keeps a freed one there, resident.
class TstProcessMemory : public QObject {
    Q_OBJECT
private slots:
    void freedPictureInsideTheHeapLeavesTheResidentSet() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer brings its own allocator");
#endif
        constexpr size_t kPicture = 480 * 860 * 4;
        // A larger block freed once, as an icon decoded at start is, lifts glibc's mapping bound above it.
        void *larger = std::malloc(4 * kPicture);
        QVERIFY(larger);
        std::free(larger);
        const size_t mappedBefore = mallinfo2().hblkhd;
        void *picture = std::malloc(kPicture);
        QVERIFY(picture);
        QCOMPARE(mallinfo2().hblkhd, mappedBefore); // in the heap, not a mapping of its own
        std::memset(picture, 1, kPicture);
        // Keeps the picture off the top of the heap, where free() would give it back by itself.
        void *after = std::malloc(64);
        QVERIFY(after);
        const qint64 before = residentBytes();
        QVERIFY(before > 0);
        std::free(picture);
        ProcessMemory::returnFreedMemory();
        const qint64 returned = before - residentBytes();
        std::free(after);
        QVERIFY2(returned >= qint64(kPicture) * 3 / 4, qPrintable(QStringLiteral("%1 bytes").arg(returned)));
    }
};

QTEST_GUILESS_MAIN(TstProcessMemory)
#include "tst_processmemory.moc"
