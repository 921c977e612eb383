#include "platform/session/ResumeNotifierLinux.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

// logind's signal on a private bus that the client takes for the system bus; the test owns logind's name
// there, as logind does on a real system bus.
class TstResumeNotifier : public QObject {
    Q_OBJECT
private:
    QProcess m_bus;

    static bool send(QDBusConnection &connection, bool sleeping) {
        QDBusMessage signal = QDBusMessage::createSignal(
            ResumeNotifierLinux::kPath, ResumeNotifierLinux::kInterface, ResumeNotifierLinux::kSignal);
        signal << sleeping;
        return connection.send(signal);
    }

private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is not installed");
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                    QStringLiteral("--print-address=1")});
        QVERIFY(m_bus.waitForReadyRead(10000));
        const QByteArray address = m_bus.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        // Read once, at the first use of the system bus in this process.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
    }
    void cleanupTestCase() {
        m_bus.kill();
        m_bus.waitForFinished();
    }

    void wakeIsTold() {
        ResumeNotifierLinux notifier;
        QSignalSpy resumed(&notifier, &ResumeNotifier::resumed);
        QDBusConnection logind = QDBusConnection::connectToBus(
            qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("logind"));
        QVERIFY(logind.isConnected());

        // From anyone but logind, it is not believed.
        QVERIFY(send(logind, false));
        QTest::qWait(200);
        QCOMPARE(resumed.size(), 0);

        QVERIFY(logind.registerService(ResumeNotifierLinux::kService));
        QVERIFY(send(logind, true)); // going to sleep
        QVERIFY(send(logind, false));
        QTRY_COMPARE(resumed.size(), 1);
        QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
    }
};

QTEST_GUILESS_MAIN(TstResumeNotifier)
#include "tst_resumenotifier.moc"
