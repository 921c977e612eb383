#include "connection/CoreOutputLogger.h"

#include "core/common/DebugLog.h"

#include "platform/CoreProcess.h"

CoreOutputLogger::CoreOutputLogger(CoreProcess *process) : QObject(process) {
    connect(process, &CoreProcess::standardOutput, this, &CoreOutputLogger::onOutput);
}

void CoreOutputLogger::onOutput(const QByteArray &bytes) {
    if (m_broken)
        return;
    const QString decoded = m_decoder.decode(bytes);
    if (m_decoder.hasError()) {
        m_broken = true;
        DebugLog::write(
            QStringLiteral("❌ 错误: xray log stream is not valid UTF-8; its further output is not logged"));
        return;
    }
    // The console line ends here; the core's own line break would leave an empty line after each chunk.
    QString chunk = decoded;
    while (chunk.endsWith(u'\n') || chunk.endsWith(u'\r'))
        chunk.chop(1);
    if (!chunk.isEmpty())
        DebugLog::write(kPrefix + chunk);
    // A line may come in two reads: only whole lines are judged, the unfinished end waits for the next read.
    QStringList lines = (m_unfinished + decoded).split(u'\n');
    m_unfinished = lines.takeLast();
    for (const QString &line : std::as_const(lines))
        judge(line.trimmed());
}

void CoreOutputLogger::judge(const QString &line) {
    if (line.isEmpty())
        return;
    m_lastLine = line;
    if (line.contains(QLatin1String("fail"), Qt::CaseInsensitive) ||
        line.contains(QLatin1String("error"), Qt::CaseInsensitive))
        m_lastErrorLine = line;
}

QString CoreOutputLogger::lastErrorLine() const {
    // A core that died in the middle of a line said that much last.
    const QString rest = m_unfinished.trimmed();
    if (rest.contains(QLatin1String("fail"), Qt::CaseInsensitive) ||
        rest.contains(QLatin1String("error"), Qt::CaseInsensitive))
        return rest;
    return m_lastErrorLine;
}
