/*
 * Starts a core as a child process and ends cores through the function that the constructor put in
 * m_killAll. One constructor wraps an outside command and the other an in-process function, so
 * killAll() need not know which is used. start() answers at most once, with the core when its
 * process has started or with a null core and a reason when it could not be launched.
 */
#include "ChildCoreProcesses.h"

#include "ChildCoreProcess.h"

#include <QProcess>
#include <QTimer>

#include <memory>

ChildCoreProcesses::ChildCoreProcesses(QString executablePath, CommandRunner::Command killCommand)
    : m_executable(std::move(executablePath)), m_killAll([killCommand](QObject *context, KillDone done) {
          CommandRunner::run(killCommand, context, std::move(done));
      }) {}

ChildCoreProcesses::ChildCoreProcesses(QString executablePath, KillInProcess kill)
    : m_executable(std::move(executablePath)), m_killAll([kill](QObject *context, KillDone done) {
          // The kill itself also waits for the later turn; if the context is destroyed before
          // that, neither the kill nor the answer happens.
          QTimer::singleShot(0, context, [kill, done]() {
              const CommandResult result = kill();
              if (done)
                  done(result);
          });
      }) {}

QString ChildCoreProcesses::executablePath() const {
    return m_executable;
}

void ChildCoreProcesses::start(const QString &configPath, QObject *context, StartDone done) {
    auto *process = new QProcess;
    auto *core = new ChildCoreProcess(process, context);
    auto answered = std::make_shared<bool>(false);
    QObject::connect(process, &QProcess::started, core, [core, answered, done]() {
        if (*answered)
            return;
        *answered = true;
        if (done)
            done({core, {}});
    });
    // Both signals are connected before start(), which may report a failed launch from inside the
    // call.
    QObject::connect(
        process, &QProcess::errorOccurred, core, [core, process, answered, done](QProcess::ProcessError e) {
            // Errors after a successful launch, such as a crash, are no answer to start().
            if (*answered || e != QProcess::FailedToStart)
                return;
            *answered = true;
            const QString why = process->program() + QStringLiteral(": ") + process->errorString();
            // Deletion is deferred because core is the receiver of the signal being handled.
            core->deleteLater();
            if (done)
                done({nullptr, why});
        });
    process->start(m_executable, {QStringLiteral("run"), QStringLiteral("-config"), configPath});
}

void ChildCoreProcesses::killAll(QObject *context, KillDone done) {
    m_killAll(context, std::move(done));
}
