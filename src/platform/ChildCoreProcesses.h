#pragma once

#include "platform/CoreProcesses.h"

// Starts the core as a child process and ends cores by name, with the system's command or in-process.
// The operating system only decides the paths and how cores are ended.
class ChildCoreProcesses : public CoreProcesses {
public:
    // Ends cores in-process; the answer still comes on a later turn of the event loop.
    using KillInProcess = std::function<CommandResult()>;
    // Whether a core is still running. A signal only asks a process to end; the answer to a kill waits
    // until the cores are gone, so that the next core finds the listening port free.
    using AnyLeft = std::function<bool()>;

    static constexpr int kKillSettlePollMs = 1;
    static constexpr int kKillSettleLimitMs = 1000;

    ChildCoreProcesses(QString executablePath, CommandRunner::Command killCommand, AnyLeft anyLeft = {});
    ChildCoreProcesses(QString executablePath, KillInProcess kill, AnyLeft anyLeft = {});

    QString executablePath() const override;
    void start(const QString &configPath, QObject *context, StartDone done) override;
    void killAll(QObject *context, KillDone done) override;

private:
    QString m_executable;
    std::function<void(QObject *context, KillDone done)> m_killAll;
};
