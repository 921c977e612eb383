/*
 * Answers with a default-constructed state through the event loop, unless the context goes first.
 */
#include "platform/SystemProxy.h"

#include <QMetaObject>
#include <QObject>

void SystemProxy::current(QObject *context, StateDone done) {
    QMetaObject::invokeMethod(
        context, [done = std::move(done)] { done(SystemProxyState{}); }, Qt::QueuedConnection);
}
