#include "core/common/DebugLog.h"

#include <QtTest>

// The log must reach standard output whole and at once: the core's messages are read from there
// after a kill, so an unflushed line would be lost.
class TstDebugLog : public QObject {
    Q_OBJECT
private slots:
    void linesReachObserverVerbatim() {
        QStringList seen;
        DebugLog::setObserver([&](const QString &line) { seen << line; });
        DebugLog::write(QStringLiteral("xray log >>>>>>>: 你好"));
        DebugLog::write(QString());
        DebugLog::setObserver({});
        QCOMPARE(seen, (QStringList{QStringLiteral("xray log >>>>>>>: 你好"), QString()}));
    }
};

QTEST_GUILESS_MAIN(TstDebugLog)
#include "tst_debuglog.moc"
