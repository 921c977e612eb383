/*
 * Runs outside commands without blocking and reports each outcome as a CommandResult. run() gives
 * each command its own QProcess, owned by the context, and turns either a finish or a failed
 * launch into one answer. runSequence() chains run() calls, starting the next command from the
 * answer to the one before. In synchronous mode run() also waits for the process, so the answer
 * normally arrives before it returns.
 */
#include "platform/CommandRunner.h"

#include <QPointer>
#include <QProcess>

#include <memory>

namespace {
bool g_synchronous = false;
}

void CommandRunner::setSynchronous(bool on) {
    g_synchronous = on;
}

// Waiting delivers the finished signal, so the usual handlers give the answer here too. A process
// over the limit is killed and waited for again, which bounds the wait at about twice
// kSynchronousLimitMs.
void CommandRunner::finishIfSynchronous(QProcess *process) {
    if (!g_synchronous || process->state() == QProcess::NotRunning)
        return;
    if (!process->waitForFinished(kSynchronousLimitMs)) {
        process->kill();
        process->waitForFinished(kSynchronousLimitMs);
    }
}

// Exit code 2 with " denied\n" on standard error gives "exit code 2: denied"; a command that never
// started gives only its launch error.
QString CommandResult::failureText() const {
    if (!started)
        return error;
    QString text = QStringLiteral("exit code %1").arg(exitCode);
    const QString detail = standardError.trimmed();
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return text;
}

void CommandRunner::run(const Command &command, QObject *context, Done done) {
    auto *process = new QProcess(context);
    // `finished` and `errorOccurred` can both arrive for one failure; only the first one answers.
    auto answered = std::make_shared<bool>(false);
    // A QProcess destroyed while running waits for its child and reports `finished` from its destructor;
    // by then the context is already being torn down, and the answer is dropped.
    const QPointer<QObject> guard(context);
    auto answer = [process, answered, guard, done](const CommandResult &result) {
        if (*answered || !guard)
            return;
        *answered = true;
        // Deferred, because the answer is given from inside one of the process's own signals.
        process->deleteLater();
        if (done)
            done(result);
    };
    const auto decode = command.decodeOutput;
    QObject::connect(process, &QProcess::finished, process,
                     [process, answer, decode](int exitCode, QProcess::ExitStatus status) {
                         CommandResult result;
                         result.started = true;
                         // The exit code means nothing after a crash; -1 makes succeeded() false.
                         result.exitCode = status == QProcess::NormalExit ? exitCode : -1;
                         const QByteArray errorOutput = process->readAllStandardError();
                         result.standardError =
                             decode ? decode(errorOutput) : QString::fromLocal8Bit(errorOutput);
                         if (status != QProcess::NormalExit)
                             result.standardError += QStringLiteral("(crashed)");
                         answer(result);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return; // a crash is answered by `finished`
        CommandResult result;
        result.error = process->program() + QStringLiteral(": ") + process->errorString();
        answer(result);
    });
    // Standard output is not used, and QProcess would otherwise collect it in memory.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(command.program, command.arguments, QIODevice::ReadOnly);
    finishIfSynchronous(process);
}

void CommandRunner::runSequence(const QList<Command> &commands, QObject *context, Done done) {
    // An empty sequence counts as success and is answered directly, before runSequence() returns.
    if (commands.isEmpty()) {
        CommandResult nothing;
        nothing.started = true;
        nothing.exitCode = 0;
        if (done)
            done(nothing);
        return;
    }
    const QList<Command> rest = commands.mid(1);
    // Of three commands, if the first exits with 2, its result is the answer and the other two
    // never run. If all succeed, the answer is the last one's result.
    run(commands.first(), context, [rest, context, done](const CommandResult &result) {
        if (!result.succeeded() || rest.isEmpty()) {
            if (done)
                done(result);
            return;
        }
        runSequence(rest, context, done);
    });
}
