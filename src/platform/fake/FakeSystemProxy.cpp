/*
 * Simulates the system proxy in memory: a call is logged, a requested address is stored at once,
 * and answer() delivers the preset result later, from the context's event loop or when
 * answerHeld() runs. The enabled flag moves only on delivery, so while a set is held current()
 * shows the new host with the old on/off state. clearNow() bypasses this path and takes effect
 * within the call.
 */
#include "platform/fake/FakeSystemProxy.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

void FakeSystemProxy::set(const QString &host, quint16 port, QObject *context, Done done) {
    calls << QStringLiteral("set %1:%2").arg(host).arg(port);
    setHost = host;
    setPort = port;
    if (host == kClientHost)
        portInUse = port;
    answer(context, std::move(done), setResult, true);
}

void FakeSystemProxy::reapply(const QString &host, quint16 port, QObject *context, Done done) {
    calls << QStringLiteral("reapply %1:%2").arg(host).arg(port);
    setHost = host;
    setPort = port;
    answer(context, std::move(done), setResult, true);
}

void FakeSystemProxy::clear(QObject *context, Done done) {
    calls << QStringLiteral("clear");
    answer(context, std::move(done), clearResult, false);
}

PlatformResult FakeSystemProxy::clearNow() {
    calls << QStringLiteral("clearNow");
    if (clearResult.ok)
        enabled = false;
    return clearResult;
}

void FakeSystemProxy::current(QObject *context, StateDone done) {
    calls << QStringLiteral("current");
    QMetaObject::invokeMethod(
        context,
        [this, done = std::move(done)] {
            SystemProxyState state;
            state.known = !unreadable;
            state.enabled = enabled;
            state.host = setHost;
            state.port = setPort;
            done(state);
        },
        Qt::QueuedConnection);
}

void FakeSystemProxy::states(QObject *context, StatesDone done) {
    current(context, [this, done = std::move(done)](const SystemProxyState &state) {
        QList<SystemProxyState> all = otherPlaces;
        if (state.known)
            all.prepend(state);
        done(all);
    });
}

void FakeSystemProxy::answer(QObject *context, Done done, PlatformResult result, bool enabledAfter) {
    // A held answer runs outside the event loop, where Qt does not drop calls for a destroyed
    // context, so the context is watched here.
    const QPointer<QObject> guard(context);
    // Taken at request time, like the result: changing failedSetEnables while an answer is held
    // does not alter that answer.
    const bool partial = enabledAfter && failedSetEnables;
    ++m_unanswered;
    auto deliver = [this, guard, done, result, enabledAfter, partial]() {
        --m_unanswered;
        if (result.ok || partial)
            enabled = enabledAfter;
        if (result.ok && !enabledAfter)
            for (SystemProxyState &place : otherPlaces)
                place.enabled = false;
        if (guard && done)
            done(result);
    };
    if (holdAnswers) {
        m_held << deliver;
        return;
    }
    QMetaObject::invokeMethod(context, deliver, Qt::QueuedConnection);
}

void FakeSystemProxy::answerHeld() {
    // Taken off the list before it runs, so a callback may itself hold a further call or answer
    // the next one.
    if (!m_held.isEmpty())
        m_held.takeFirst()();
}
