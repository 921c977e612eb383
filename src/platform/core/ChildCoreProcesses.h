#pragma once

#include "platform/core/CoreProcesses.h"

class QProcess;

// Starts the core as a child process and ends cores by name, with the system's command or in-process.
// The operating system only decides the paths and how cores are ended.
class ChildCoreProcesses : public CoreProcesses {
public:
    // How the operating system makes a core die with the client, so that a crash or "End task" leaves no
    // core behind: something to set on the process before it starts, something to do once it runs (an
    // error text for the log, empty on success).
    struct DiesWithClient {
        std::function<void(QProcess &process)> beforeStart;
        std::function<QString(qint64 processId)> afterStart;
    };

    // Ends cores in-process; the answer still comes on a later turn of the event loop.
    using KillInProcess = std::function<CommandResult()>;
    // Whether a core is still running. A signal only asks a process to end; the answer to a kill waits
    // until the cores are gone, so that the next core finds the listening port free.
    using AnyLeft = std::function<bool()>;

    static constexpr int kKillSettlePollMs = 1;
    static constexpr int kKillSettleLimitMs = 1000;

    ChildCoreProcesses(QString executablePath, CommandRunner::Command killCommand, AnyLeft anyLeft = {});
    ChildCoreProcesses(QString executablePath, KillInProcess kill, AnyLeft anyLeft = {});

    void setDiesWithClient(DiesWithClient tie) { m_tie = std::move(tie); }

    QString executablePath() const override;
    void start(const QString &configPath, QObject *context, StartDone done) override;
    void killAll(QObject *context, KillDone done) override;

private:
    QString m_executable;
    std::function<void(QObject *context, KillDone done)> m_killAll;
    DiesWithClient m_tie;
};
