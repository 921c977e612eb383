/*
 * Checks how LogBuffer splits, shortens, numbers and discards log text, first on local buffers and
 * then on the shared instance that DebugLog::write() feeds. Lines are addressed by a sequence
 * number that keeps growing; when the buffer is full the oldest line goes and firstSeq() moves up,
 * while the remaining lines keep their numbers.
 */
#include "core/common/DebugLog.h"
#include "core/common/LogBuffer.h"

#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Walks from firstSeq() up to, but not including, endSeq(). Starting at 0 would ask for lines
// already discarded once the buffer has overflowed.
QStringList held(const LogBuffer &buffer) {
    QStringList out;
    for (qint64 seq = buffer.firstSeq(); seq < buffer.endSeq(); ++seq)
        out << buffer.at(seq).text;
    return out;
}
} // namespace

// The in-memory log behind the log screen: what it keeps of each write, how much, and that it is fed by
// exactly the lines the console gets.
class TstLogBuffer : public QObject {
    Q_OBJECT
private slots:
    void keepsLinesAsWritten_data() {
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("one line") << QStringList{u"请求地址:http://127.0.0.1/ssr/app/version"_s}
                                  << QStringList{u"请求地址:http://127.0.0.1/ssr/app/version"_s};
        // The core's output arrives in chunks of several lines, with either line end.
        QTest::newRow("a chunk of lines")
            << QStringList{u"xray log >>>>>>>: started\r\nlistening 127.0.0.1:10808\n\naccepted\n"_s}
            << QStringList{u"xray log >>>>>>>: started"_s, u"listening 127.0.0.1:10808"_s, u"accepted"_s};
        // Blank lines are dropped, including those made only of line ends, so such a write adds no
        // entry.
        QTest::newRow("empty writes leave nothing") << QStringList{QString(), u"\n\r\n"_s} << QStringList{};
        const QString emoji = u"😀"_s;
        // 1999 characters, then an emoji across the cut: the whole emoji goes, not half of it.
        QTest::newRow("overlong line is cut whole characters")
            << QStringList{QString(1999, u'a') + emoji + u"tail"_s}
            << QStringList{QString(1999, u'a') + QChar(0x2026)};
        // The input uses the constant and the expectation the number 2000, so changing the limit
        // fails here and has to be deliberate.
        QTest::newRow("line of exactly the limit stays")
            << QStringList{QString(LogBuffer::kMaxLineChars, u'b')} << QStringList{QString(2000, u'b')};
    }
    void keepsLinesAsWritten() {
        QFETCH(QStringList, writes);
        QFETCH(QStringList, lines);
        LogBuffer buffer;
        for (const QString &w : writes)
            buffer.append(w);
        QCOMPARE(held(buffer), lines);
    }

    void keepsOnlyTheNewestLines() {
        LogBuffer buffer(3);
        QSignalSpy appended(&buffer, &LogBuffer::appended);
        for (int i = 0; i < 5; ++i)
            buffer.append(QString::number(i));
        QCOMPARE(held(buffer), (QStringList{u"2"_s, u"3"_s, u"4"_s}));
        QCOMPARE(buffer.firstSeq(), 2);
        QCOMPARE(buffer.endSeq(), 5);
        // The signal comes for every append, also for those that push out an old line.
        QCOMPARE(appended.count(), 5);
    }

    void applicationBufferHoldsFiveThousandOfTheConsoleLines() {
        LogBuffer &buffer = LogBuffer::instance();
        for (int i = 0; i < LogBuffer::kCapacity + 7; ++i)
            DebugLog::write(u"line %1"_s.arg(i));
        QCOMPARE(buffer.endSeq() - buffer.firstSeq(), 5000);
        QCOMPARE(buffer.at(buffer.firstSeq()).text, u"line 7"_s);
        QCOMPARE(buffer.at(buffer.endSeq() - 1).text, u"line 5006"_s);
    }

    void shownWithTheTimeOfDay() {
        LogBuffer buffer;
        const QTime before = QTime::currentTime();
        buffer.append(u"✅ xray.exe 已被终止"_s);
        // The first line of a new buffer has the number 0.
        const QString shown = LogBuffer::format(buffer.at(0));
        static const QRegularExpression form(u"^(\\d\\d:\\d\\d:\\d\\d) ✅ xray.exe 已被终止$"_s);
        const auto match = form.match(shown);
        // Checked before the capture is used; without a match there would be no time to parse, and
        // the message shows the text that failed.
        QVERIFY2(match.hasMatch(), qPrintable(shown));
        const QTime at = QTime::fromString(match.captured(1), u"HH:mm:ss"_s);
        // The shown time has whole seconds only, so a small difference from the moment taken
        // before the write is allowed.
        QVERIFY(qAbs(before.secsTo(at)) <= 2);
    }
};

QTEST_GUILESS_MAIN(TstLogBuffer)
#include "tst_logbuffer.moc"
