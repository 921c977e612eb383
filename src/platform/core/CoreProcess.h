#pragma once

#include <QByteArray>
#include <QObject>

// A running proxy core started by CoreProcesses. Its standard output arrives as raw bytes, in whatever
// pieces the pipe delivers.
class CoreProcess : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual qint64 processId() const = 0;
    virtual bool isRunning() const = 0;
    // Ends the process at once; `exited` follows.
    virtual void kill() = 0;
    // The last line the core wrote to its standard error, kept for the log when it dies.
    virtual QString lastErrorLine() const = 0;

signals:
    void standardOutput(const QByteArray &bytes);
    void exited(int exitCode);
};
