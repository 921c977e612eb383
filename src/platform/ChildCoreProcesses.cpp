#include "ChildCoreProcesses.h"

#include "ChildCoreProcess.h"

#include <QProcess>

#include <memory>

ChildCoreProcesses::ChildCoreProcesses(QString executablePath, CommandRunner::Command killCommand)
    : m_executable(std::move(executablePath)), m_kill(std::move(killCommand)) {}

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
    QObject::connect(
        process, &QProcess::errorOccurred, core, [core, process, answered, done](QProcess::ProcessError e) {
            if (*answered || e != QProcess::FailedToStart)
                return;
            *answered = true;
            const QString why = process->program() + QStringLiteral(": ") + process->errorString();
            core->deleteLater();
            if (done)
                done({nullptr, why});
        });
    process->start(m_executable, {QStringLiteral("run"), QStringLiteral("-config"), configPath});
}

void ChildCoreProcesses::killAll(QObject *context, KillDone done) {
    CommandRunner::run(m_kill, context, std::move(done));
}
