#include "connection/CoreOutputLogger.h"

#include "core/common/DebugLog.h"

#include "platform/CoreProcess.h"

CoreOutputLogger::CoreOutputLogger(CoreProcess *process) : QObject(process) {
    connect(process, &CoreProcess::standardOutput, this, &CoreOutputLogger::onOutput);
}

void CoreOutputLogger::onOutput(const QByteArray &bytes) {
    if (m_broken)
        return;
    QString chunk = m_decoder.decode(bytes);
    if (m_decoder.hasError()) {
        m_broken = true;
        DebugLog::write(
            QStringLiteral("❌ 错误: xray log stream is not valid UTF-8; its further output is not logged"));
        return;
    }
    // The console line ends here; the core's own line break would leave an empty line after each chunk.
    while (chunk.endsWith(u'\n') || chunk.endsWith(u'\r'))
        chunk.chop(1);
    if (chunk.isEmpty())
        return;
    DebugLog::write(kPrefix + chunk);
    const QStringList lines = chunk.split(u'\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        m_lastLine = lines.last().trimmed();
    for (const QString &line : lines) {
        if (line.contains(QLatin1String("fail"), Qt::CaseInsensitive) ||
            line.contains(QLatin1String("error"), Qt::CaseInsensitive))
            m_lastErrorLine = line.trimmed();
    }
}
