/*
 * Appends the message at once and queues `done`, if there is one, for the event loop of `context`.
 */
#include "platform/fake/FakeHostChannel.h"

#include <QMetaObject>
#include <QObject>

void FakeHostChannel::send(const QString &message, QObject *context, std::function<void()> done) {
    sent << message;
    if (done)
        QMetaObject::invokeMethod(
            context, [done]() { done(); }, Qt::QueuedConnection);
}
