#pragma once

#include <QObject>
#include <QStringDecoder>

class CoreProcess;

// Writes a core's standard output to the debug log as it arrives, decoded as strict UTF-8. A character
// split between two reads is decoded whole; a malformed sequence breaks the stream: it is reported once
// and nothing more of that core is logged. Lives as long as its process.
class CoreOutputLogger : public QObject {
    Q_OBJECT
public:
    static inline const QString kPrefix = QStringLiteral("xray log >>>>>>>: ");

    explicit CoreOutputLogger(CoreProcess *process);

    // The last non-empty line the core wrote, for the log when it dies.
    QString lastLine() const { return m_lastLine; }
    // The last line that reports a failure ("failed", "error"), for the user when the core dies starting.
    QString lastErrorLine() const;

private:
    void onOutput(const QByteArray &bytes);
    void judge(const QString &line);

    // Stateful (not Stateless), so a sequence cut between two reads is carried over.
    QStringDecoder m_decoder{QStringConverter::Utf8};
    bool m_broken = false;
    QString m_lastLine;
    QString m_lastErrorLine;
    QString m_unfinished;
};
