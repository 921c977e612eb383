#pragma once

#include "platform/core/CoreProcess.h"

class QProcess;

// A core started as a child process with piped output.
class ChildCoreProcess : public CoreProcess {
    Q_OBJECT
public:
    explicit ChildCoreProcess(QProcess *process, QObject *parent);
    ~ChildCoreProcess() override;

    qint64 processId() const override;
    bool isRunning() const override;
    void kill() override;
    QString lastErrorLine() const override;

private:
    void readErrorOutput();

    QProcess *m_process;
    QByteArray m_errorTail;
};
