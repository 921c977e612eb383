#pragma once

#include "CoreProcesses.h"

// Starts the core as a child process and ends cores with the system's kill-by-name command. The
// operating system only decides the paths and the command.
class ChildCoreProcesses : public CoreProcesses {
public:
    ChildCoreProcesses(QString executablePath, CommandRunner::Command killCommand);

    QString executablePath() const override;
    void start(const QString &configPath, QObject *context, StartDone done) override;
    void killAll(QObject *context, KillDone done) override;

private:
    QString m_executable;
    CommandRunner::Command m_kill;
};
