#pragma once

#include "core/common/ConfigSecrets.h"

#include <QObject>
#include <QStringDecoder>

class CoreProcess;

// Writes a core's standard output to the debug log line by line, decoded as strict UTF-8 and without the
// secrets of its configuration (the core quotes the line's credentials when it refuses them); while those
// are not known, no line is written at all. A character or a line split between two reads is taken whole;
// a malformed sequence breaks the stream: it is reported once and nothing more of that core is logged.
// Lives as long as its process.
class CoreOutputLogger : public QObject {
    Q_OBJECT
public:
    static inline const QString kPrefix = QStringLiteral("xray log >>>>>>>: ");

    CoreOutputLogger(CoreProcess *process, ConfigSecrets secrets);

    // What every text of this core goes through before anyone reads it.
    const ConfigSecrets &secrets() const { return m_secrets; }

    // The last non-empty line the core wrote, for the log when it dies.
    QString lastLine() const { return m_lastLine; }
    // The last line that reports a failure ("failed", "error"), for the user when the core dies starting.
    QString lastErrorLine() const;

private:
    void onOutput(const QByteArray &bytes);
    void take(const QString &line);
    void flush();

    // Stateful (not Stateless), so a sequence cut between two reads is carried over.
    QStringDecoder m_decoder{QStringConverter::Utf8};
    ConfigSecrets m_secrets;
    bool m_broken = false;
    QString m_lastLine;
    QString m_lastErrorLine;
    QString m_unfinished;
};
