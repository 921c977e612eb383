/*
 * Keeps the newest lines in a ring of fixed size, addressed from outside by sequence numbers.
 * append splits a text and stamps its parts with one time, appendOne stores each part and advances
 * the ring, and at() maps a number back to its slot.
 */
#include "core/common/LogBuffer.h"

#include "core/common/RecordText.h"

#include <QDateTime>

LogBuffer &LogBuffer::instance() {
    static LogBuffer *const single = new LogBuffer();
    return *single;
}

// At least one slot, since the index arithmetic takes the remainder by the capacity.
LogBuffer::LogBuffer(qsizetype capacity, QObject *parent)
    : QObject(parent), m_lines(static_cast<size_t>(qMax<qsizetype>(1, capacity))) {}

void LogBuffer::append(const QString &text) {
    // The clock is read once and turned into a time of day only when a line is shown: local time costs a
    // look at the time zone, which appending must not.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!text.contains(u'\n')) {
        appendOne(text, now);
        return;
    }
    for (QStringView part : QStringView(text).split(u'\n', Qt::SkipEmptyParts))
        appendOne(part.toString(), now);
}

void LogBuffer::appendOne(QString text, qint64 now) {
    // Text with CRLF breaks leaves a carriage return on its parts; a part of nothing else counts
    // as empty.
    if (text.endsWith(u'\r'))
        text.chop(1);
    if (text.isEmpty())
        return;
    const qsizetype capacity = static_cast<qsizetype>(m_lines.size());
    // With capacity 3, start 1 and count 3 the slot is (1 + 3) % 3 = 1, the oldest line; it is
    // overwritten and the start moves to 2.
    const qsizetype slot = (m_start + m_count) % capacity;
    m_lines[static_cast<size_t>(slot)] = Line{now, displayText(text, kMaxLineChars)};
    if (m_count < capacity)
        ++m_count;
    else
        m_start = (m_start + 1) % capacity;
    ++m_endSeq;
    // Comes after the counters, so a directly connected listener can already read the new line at
    // endSeq() - 1.
    emit appended();
}

const LogBuffer::Line &LogBuffer::at(qint64 seq) const {
    Q_ASSERT(seq >= firstSeq() && seq < m_endSeq);
    const qsizetype capacity = static_cast<qsizetype>(m_lines.size());
    return m_lines[static_cast<size_t>((m_start + (seq - firstSeq())) % capacity)];
}

QString LogBuffer::format(const Line &line) {
    return QDateTime::fromMSecsSinceEpoch(line.msecsSinceEpoch).time().toString(QStringLiteral("HH:mm:ss")) +
           u' ' + line.text;
}

// m_endSeq stays, so numbers are not reused and firstSeq() equals endSeq() afterwards.
void LogBuffer::clearForTests() {
    m_start = 0;
    m_count = 0;
    for (Line &line : m_lines)
        line = Line{};
}
