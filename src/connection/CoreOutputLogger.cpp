#include "connection/CoreOutputLogger.h"

#include "core/common/DebugLog.h"

#include "platform/core/CoreProcess.h"

namespace {
// A core that writes no line break for this long has its text so far taken as one line, so that memory
// stays bounded and every read does not split the whole of it again.
constexpr qsizetype kLongestLine = 64 * 1024;

bool reportsFailure(const QString &line) {
    return line.contains(QLatin1String("fail"), Qt::CaseInsensitive) ||
           line.contains(QLatin1String("error"), Qt::CaseInsensitive);
}
} // namespace

CoreOutputLogger::CoreOutputLogger(CoreProcess *process, ConfigSecrets secrets)
    : QObject(process), m_secrets(std::move(secrets)) {
    connect(process, &CoreProcess::standardOutput, this, &CoreOutputLogger::onOutput);
    // Connected before anyone who reads the last lines when the core ends: its unfinished line counts.
    connect(process, &CoreProcess::exited, this, &CoreOutputLogger::flush);
    if (!m_secrets.known())
        DebugLog::write(QStringLiteral("⚠️ xray output is not logged: its configuration could not be read "
                                       "whole to keep its secrets out"));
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
    // A line may come in two reads: only whole lines are taken, the unfinished end waits for the next read.
    QStringList lines = (m_unfinished + decoded).split(u'\n');
    m_unfinished = lines.takeLast();
    for (const QString &line : std::as_const(lines))
        take(line);
    if (m_unfinished.size() > kLongestLine)
        flush();
}

void CoreOutputLogger::flush() {
    take(m_unfinished);
    m_unfinished.clear();
}

void CoreOutputLogger::take(const QString &raw) {
    QString line = raw.trimmed();
    if (line.isEmpty())
        return;
    line = m_secrets.redact(line);
    if (line.isEmpty())
        return;
    DebugLog::write(kPrefix + line);
    m_lastLine = line;
    if (reportsFailure(line))
        m_lastErrorLine = line;
}

QString CoreOutputLogger::lastErrorLine() const {
    // A core that died in the middle of a line said that much last.
    const QString rest = m_secrets.redact(m_unfinished.trimmed());
    return reportsFailure(rest) ? rest : m_lastErrorLine;
}
