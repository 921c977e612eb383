/*
 * Sends a line to standard output as UTF-8, then to LogBuffer, then to the observer if one is set.
 */
#include "core/common/DebugLog.h"

#include "core/common/LogBuffer.h"

#include <cstdio>

namespace {
// Built at first use, so a line written during static initialisation finds a valid, empty
// observer.
DebugLog::Observer &observer() {
    static DebugLog::Observer instance;
    return instance;
}
} // namespace

void DebugLog::write(const QString &line) {
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    LogBuffer::instance().append(line);
    if (observer())
        observer()(line);
}

void DebugLog::setObserver(Observer newObserver) {
    observer() = std::move(newObserver);
}
