/*
 * Starts a core and reports the outcome once, and ends running cores in whichever way the
 * constructor was given. Both constructors reduce to one stored function, m_killAll, which ends in
 * answerWhenGone; that holds the answer until the cores are gone or the time is up. A tie from
 * setDiesWithClient must be in place before start() is called to have an effect on that core.
 */
#include "platform/core/ChildCoreProcesses.h"

#include "platform/core/ChildCoreProcess.h"

#include "core/common/DebugLog.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <memory>

namespace {
// Answers `done` once `anyLeft` says no core is left, or with a failure when one outlives the limit. The
// wait does not depend on the command's exit code: taskkill reports failure when it could end only some.
void answerWhenGone(QObject *context, const CommandResult &result, const ChildCoreProcesses::AnyLeft &anyLeft,
                    const CoreProcesses::KillDone &done) {
    // Nothing to wait for: the command never ran, no check was given, or no core is left. The
    // result goes on unchanged.
    if (!result.started || !anyLeft || !anyLeft()) {
        if (done)
            done(result);
        return;
    }
    // Owned by the context, so the wait ends without an answer when the context is destroyed.
    auto *poll = new QTimer(context);
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, waited, result, anyLeft, done]() {
        const bool left = anyLeft();
        // A core still there at 999 ms gets another poll; from 1000 ms on the wait gives up.
        if (left && waited->elapsed() < ChildCoreProcesses::kKillSettleLimitMs)
            return;
        poll->deleteLater();
        CommandResult answer = result;
        if (left) {
            // Turns even a successful command into a failure, since the port may still be taken.
            answer.exitCode = 1;
            answer.standardError += QStringLiteral("a core was still running %1 ms after it was killed")
                                        .arg(ChildCoreProcesses::kKillSettleLimitMs);
        }
        if (done)
            done(answer);
    });
    poll->start(ChildCoreProcesses::kKillSettlePollMs);
}
} // namespace

ChildCoreProcesses::ChildCoreProcesses(QString executablePath, CommandRunner::Command killCommand,
                                       AnyLeft anyLeft)
    : m_executable(std::move(executablePath)),
      m_killAll([killCommand, anyLeft](QObject *context, KillDone done) {
          CommandRunner::run(killCommand, context, [context, anyLeft, done](const CommandResult &result) {
              answerWhenGone(context, result, anyLeft, done);
          });
      }) {}

ChildCoreProcesses::ChildCoreProcesses(QString executablePath, KillInProcess kill, AnyLeft anyLeft)
    : m_executable(std::move(executablePath)), m_killAll([kill, anyLeft](QObject *context, KillDone done) {
          QTimer::singleShot(0, context, [context, kill, anyLeft, done]() {
              answerWhenGone(context, kill(), anyLeft, done);
          });
      }) {}

QString ChildCoreProcesses::executablePath() const {
    return m_executable;
}

void ChildCoreProcesses::start(const QString &configPath, QObject *context, StartDone done) {
    auto *process = new QProcess;
    // The core becomes the parent of the process, so deleting the core after a failed start frees
    // both.
    auto *core = new ChildCoreProcess(process, context);
    auto answered = std::make_shared<bool>(false);
    // Copied, so the callback needs nothing from this object, which may be changed or gone by the
    // time the process runs.
    const auto afterStart = m_tie.afterStart;
    QObject::connect(process, &QProcess::started, core, [core, process, answered, done, afterStart]() {
        if (*answered)
            return;
        *answered = true;
        if (afterStart) {
            const QString error = afterStart(process->processId());
            if (!error.isEmpty())
                DebugLog::write(QStringLiteral("⚠️ the core may outlive the client: ") + error);
        }
        if (done)
            done({core, {}});
    });
    QObject::connect(
        process, &QProcess::errorOccurred, core, [core, process, answered, done](QProcess::ProcessError e) {
            // Later errors, such as a crash, are not start failures; exited() reports the end of a
            // core that did start.
            if (*answered || e != QProcess::FailedToStart)
                return;
            *answered = true;
            const QString why = process->program() + QStringLiteral(": ") + process->errorString();
            core->deleteLater();
            if (done)
                done({nullptr, why});
        });
    if (m_tie.beforeStart)
        m_tie.beforeStart(*process);
    // The handlers are connected by now because start() can report a failure before it returns.
    process->start(m_executable, {QStringLiteral("run"), QStringLiteral("-config"), configPath});
}

void ChildCoreProcesses::killAll(QObject *context, KillDone done) {
    m_killAll(context, std::move(done));
}
