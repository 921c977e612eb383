#pragma once

#include "CoreProcesses.h"

// Starts the core as a child process and ends cores by name, with the system's command or in-process.
// The operating system only decides the paths and how cores are ended.
class ChildCoreProcesses : public CoreProcesses {
public:
    // Ends cores in-process; the answer still comes on a later turn of the event loop.
    using KillInProcess = std::function<CommandResult()>;

    ChildCoreProcesses(QString executablePath, CommandRunner::Command killCommand);
    ChildCoreProcesses(QString executablePath, KillInProcess kill);

    QString executablePath() const override;
    void start(const QString &configPath, QObject *context, StartDone done) override;
    void killAll(QObject *context, KillDone done) override;

private:
    QString m_executable;
    std::function<void(QObject *context, KillDone done)> m_killAll;
};
