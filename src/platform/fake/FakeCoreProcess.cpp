/*
 * Plays a core's end: each kill is counted and queues an exit with code -1, and exitNow emits
 * `exited` once, however many exits were queued.
 */
#include "platform/fake/FakeCoreProcess.h"

#include <QMetaObject>

FakeCoreProcess::FakeCoreProcess(qint64 pid, QObject *parent) : CoreProcess(parent), m_pid(pid) {}

void FakeCoreProcess::kill() {
    ++killCount;
    if (m_running)
        QMetaObject::invokeMethod(
            this, [this]() { exitNow(-1); }, Qt::QueuedConnection);
}

void FakeCoreProcess::exitNow(int exitCode) {
    if (!m_running)
        return;
    m_running = false;
    emit exited(exitCode);
}
