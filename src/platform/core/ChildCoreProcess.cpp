#include "platform/core/ChildCoreProcess.h"

#include <QProcess>

namespace {
// Standard error is only kept for the log when the core dies; a bounded tail is enough for that.
constexpr qsizetype kErrorTailBytes = 4096;
} // namespace

ChildCoreProcess::ChildCoreProcess(QProcess *process, QObject *parent)
    : CoreProcess(parent), m_process(process) {
    m_process->setParent(this);
    connect(m_process, &QProcess::readyReadStandardOutput, this,
            [this]() { emit standardOutput(m_process->readAllStandardOutput()); });
    connect(m_process, &QProcess::readyReadStandardError, this, &ChildCoreProcess::readErrorOutput);
    connect(m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        // Output still in the pipe comes before the exit.
        const QByteArray rest = m_process->readAllStandardOutput();
        if (!rest.isEmpty())
            emit standardOutput(rest);
        readErrorOutput();
        emit exited(status == QProcess::NormalExit ? exitCode : -1);
    });
}

ChildCoreProcess::~ChildCoreProcess() {
    // Never outlive the handle: a core nobody can end any more would keep the port.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->disconnect(this);
        m_process->kill();
    }
}

qint64 ChildCoreProcess::processId() const {
    return m_process->processId();
}

bool ChildCoreProcess::isRunning() const {
    return m_process->state() == QProcess::Running;
}

void ChildCoreProcess::kill() {
    if (m_process->state() != QProcess::NotRunning)
        m_process->kill();
}

QString ChildCoreProcess::lastErrorLine() const {
    const QList<QByteArray> lines = m_errorTail.trimmed().split('\n');
    return QString::fromUtf8(lines.isEmpty() ? QByteArray() : lines.last().trimmed());
}

void ChildCoreProcess::readErrorOutput() {
    m_errorTail += m_process->readAllStandardError();
    if (m_errorTail.size() > kErrorTailBytes)
        m_errorTail = m_errorTail.right(kErrorTailBytes);
}
