#pragma once

#include <QObject>
#include <QString>

#include <vector>

// The last lines of the debug log, kept in memory so that a user can read them in the client: on Windows,
// started from Explorer, the console is nowhere. It holds exactly what reaches the console, so the rule
// that keeps the token and passwords out of the console keeps them out of here too.
class LogBuffer : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kCapacity = 5000;
    static constexpr qsizetype kMaxLineChars = 2000;

    struct Line {
        qint64 msecsSinceEpoch = 0;
        QString text;
    };

    // Never destroyed: lines may still be written while static objects go.
    static LogBuffer &instance();

    explicit LogBuffer(qsizetype capacity = kCapacity, QObject *parent = nullptr);

    // Each line of `text` becomes one entry with the current time; empty lines are left out.
    void append(const QString &text);

    // Every line ever appended has a sequence number, counting from 0; [firstSeq, endSeq) are still held.
    qint64 firstSeq() const { return m_endSeq - static_cast<qint64>(m_count); }
    qint64 endSeq() const { return m_endSeq; }
    // Only for a sequence number that is still held.
    const Line &at(qint64 seq) const;

    // "HH:mm:ss text", the time in local time.
    static QString format(const Line &line);

    void clearForTests();

signals:
    // Once per appended line; a listener that shows lines should gather them, not redraw for each.
    void appended();

private:
    void appendOne(QString text, qint64 now);

    std::vector<Line> m_lines;
    qsizetype m_start = 0;
    qsizetype m_count = 0;
    qint64 m_endSeq = 0;
};
