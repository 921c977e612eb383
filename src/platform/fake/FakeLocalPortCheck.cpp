/*
 * Records the port and queues the answer, copying `result` at the call so that a later change does
 * not reach checks already asked.
 */
#include "platform/fake/FakeLocalPortCheck.h"

#include <QMetaObject>
#include <QObject>

void FakeLocalPortCheck::check(quint16 port, QObject *context, Done done) {
    checked << port;
    QMetaObject::invokeMethod(
        context,
        [result = result, done = std::move(done)] {
            if (done)
                done(result);
        },
        Qt::QueuedConnection);
}
