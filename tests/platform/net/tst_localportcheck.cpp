#include "platform/net/LocalPortCheckLinux.h"

#include "TestPorts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QtTest>

// Who holds a local port, from the real /proc of this machine.
class TstLocalPortCheck : public QObject {
    Q_OBJECT
private:
    static LocalPortCheck::Result check(quint16 port) {
        LocalPortCheckLinux checker;
        QObject context;
        std::optional<LocalPortCheck::Result> result;
        checker.check(port, &context, [&](const LocalPortCheck::Result &r) { result = r; });
        [&] { QTRY_VERIFY(result.has_value()); }();
        return result.value_or(LocalPortCheck::Result{});
    }

private slots:
    void freePortIsFree() {
        const auto result = check(closedPort());
        QCOMPARE(result.status, LocalPortCheck::Result::Status::Free);
        QVERIFY(result.owner.isEmpty());
    }

    // The listener may be this very program or another one, on the loopback address or on every address.
    void listenerIsNamed_data() {
        QTest::addColumn<bool>("child");
        QTest::addColumn<QString>("address");
        QTest::newRow("this program, 127.0.0.1") << false << QStringLiteral("127.0.0.1");
        QTest::newRow("python, 0.0.0.0") << true << QStringLiteral("0.0.0.0");
        QTest::newRow("python, ::") << true << QStringLiteral("::");
    }
    void listenerIsNamed() {
        QFETCH(bool, child);
        QFETCH(QString, address);
        QTcpServer server;
        QProcess python;
        quint16 port = 0;
        QString expected;
        if (!child) {
            QVERIFY(server.listen(QHostAddress(address), 0));
            port = server.serverPort();
            expected = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        } else {
            if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
                QSKIP("python3 is not installed");
            port = closedPort();
            const QString family =
                address.contains(u':') ? QStringLiteral("AF_INET6") : QStringLiteral("AF_INET");
            python.start(QStringLiteral("python3"),
                         {QStringLiteral("-c"),
                          QStringLiteral("import socket,sys\n"
                                         "s=socket.socket(socket.%1)\n"
                                         "s.bind(('%2',%3))\ns.listen()\nprint('ready',flush=True)\n"
                                         "sys.stdin.read()\n")
                              .arg(family, address)
                              .arg(port)});
            QVERIFY(python.waitForReadyRead(10000));
            QCOMPARE(python.readAllStandardOutput().trimmed(), QByteArray("ready"));
            expected = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(python.processId())))
                           .fileName();
            QVERIFY(expected.startsWith(QLatin1String("python")));
        }
        const auto result = check(port);
        QCOMPARE(result.status, LocalPortCheck::Result::Status::Taken);
        QCOMPARE(result.owner, expected);
        QVERIFY(result.detail.contains(QString::number(port)));
        if (child) {
            python.closeWriteChannel();
            QVERIFY(python.waitForFinished(5000));
        }
    }

    void listeningInodesOfATable() {
        const QByteArray table = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when "
                                 "retrnsmt   uid  timeout inode\n"
                                 "   0: 0100007F:2A30 00000000:0000 0A 00000000:00000000 00:00000000 "
                                 "00000000  1000        0 4711 1\n"
                                 "   1: 0100007F:2A30 0100007F:9C40 01 00000000:00000000 00:00000000 "
                                 "00000000  1000        0 4712 1\n"
                                 "   2: 00000000:2A31 00000000:0000 0A 00000000:00000000 00:00000000 "
                                 "00000000  1000        0 4713 1\n"
                                 "   3: broken\n";
        QCOMPARE(LocalPortCheckLinux::listeningInodes(table, 10800), QList<quint64>{4711});
        QCOMPARE(LocalPortCheckLinux::listeningInodes(table, 10801), QList<quint64>{4713});
        QVERIFY(LocalPortCheckLinux::listeningInodes(table, 80).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstLocalPortCheck)
#include "tst_localportcheck.moc"
