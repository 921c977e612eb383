#pragma once

#include "platform/core/CoreProcess.h"

// A core the test drives: it writes output and exits when told.
class FakeCoreProcess : public CoreProcess {
    Q_OBJECT
public:
    FakeCoreProcess(qint64 pid, QObject *parent);

    qint64 processId() const override { return m_pid; }
    bool isRunning() const override { return m_running; }
    // Like a real kill: the exit follows from the event loop.
    void kill() override;
    QString lastErrorLine() const override { return errorLine; }

    void writeOutput(const QByteArray &bytes) { emit standardOutput(bytes); }
    void exitNow(int exitCode);

    int killCount = 0;
    QString errorLine;

private:
    qint64 m_pid;
    bool m_running = true;
};
