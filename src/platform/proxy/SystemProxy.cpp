/*
 * Default behaviour for a system proxy that implements only the required operations. states() is
 * built on current() and reapply() on set(), so overriding either one also changes what depends on
 * it.
 */
#include "platform/proxy/SystemProxy.h"

#include <QMetaObject>
#include <QObject>

void SystemProxy::current(QObject *context, StateDone done) {
    // Queued so that `done` never runs inside the caller's own call.
    QMetaObject::invokeMethod(
        context, [done = std::move(done)] { done(SystemProxyState{}); }, Qt::QueuedConnection);
}

void SystemProxy::states(QObject *context, StatesDone done) {
    current(context, [done = std::move(done)](const SystemProxyState &state) {
        done(state.known ? QList<SystemProxyState>{state} : QList<SystemProxyState>{});
    });
}

void SystemProxy::reapply(const QString &host, quint16 port, QObject *context, Done done) {
    set(host, port, context, std::move(done));
}
