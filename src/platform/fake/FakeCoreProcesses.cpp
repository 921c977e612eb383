/*
 * Plays starting and ending cores in memory. Each request is recorded at once, while `done` is
 * queued for the context's event loop, so the caller hears the answer after its call has returned;
 * `done` must be callable.
 */
#include "platform/fake/FakeCoreProcesses.h"

#include <QMetaObject>

void FakeCoreProcesses::start(const QString &configPath, QObject *context, StartDone done) {
    starts << QStringList{QStringLiteral("run"), QStringLiteral("-config"), configPath};
    const QString error = startError;
    if (!error.isEmpty()) {
        QMetaObject::invokeMethod(
            context,
            [done, error]() {
                done({nullptr, error});
            },
            Qt::QueuedConnection);
        return;
    }
    auto *process = new FakeCoreProcess(m_nextPid++, context);
    processes << process;
    // Runs before the answer is queued, so a hook that ends the core here lets `done` receive a
    // process that is no longer running.
    if (onStarted)
        onStarted(process);
    QMetaObject::invokeMethod(
        context,
        [done, process]() {
            done({process, {}});
        },
        Qt::QueuedConnection);
}

void FakeCoreProcesses::killAll(QObject *context, KillDone done) {
    ++killAllCount;
    // An entry turns null once its core is deleted, for instance along with its context. The kills
    // queue their exits ahead of the answer below.
    for (const auto &process : processes) {
        if (process && process->isRunning())
            process->kill();
    }
    const CommandResult result = killResult;
    QMetaObject::invokeMethod(
        context, [done, result]() { done(result); }, Qt::QueuedConnection);
}
