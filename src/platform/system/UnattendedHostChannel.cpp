/*
 * Provides the HostChannel that create() hands out, which logs a message and then reports
 * completion through the event loop of the context's thread.
 */
#include "platform/system/UnattendedHostChannel.h"

#include "core/common/DebugLog.h"

#include <QMetaObject>
#include <QObject>

std::unique_ptr<HostChannel> HostChannel::create() {
    return std::make_unique<UnattendedHostChannel>();
}

void UnattendedHostChannel::send(const QString &message, QObject *context, std::function<void()> done) {
    DebugLog::write(
        QStringLiteral("host channel %1 has no receiver, dropped: %2").arg(QLatin1String(kName), message));
    if (!done)
        return;
    // Queued, so `done` runs after send() has returned, even on the same thread; Qt discards the
    // call if `context` is destroyed first.
    QMetaObject::invokeMethod(
        context, [done]() { done(); }, Qt::QueuedConnection);
}
