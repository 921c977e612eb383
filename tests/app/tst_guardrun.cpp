#include "StandInScript.h"
#include "app/GuardRun.h"
#include "platform/fake/FakeCoreProcesses.h"
#include "platform/fake/FakeSystemProxy.h"
#include "platform/session/ConnectionGuard.h"
#include "platform/session/GuardedClient.h"
#include "platform/session/InstanceLock.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(GuardedClient::End)

namespace {
// A client that ends when the test says so.
class StubClient : public GuardedClient {
public:
    void end(End how) { emit ended(how); }
};

// The channel as a client hands it down: a socket pair; both ends close with it.
struct Channel {
    int guardEnd = -1;
    int clientEnd = -1;
    Channel() {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) {
            guardEnd = ends[0];
            clientEnd = ends[1];
        }
    }
    ~Channel() {
        closeClientEnd();
        if (guardEnd >= 0)
            ::close(guardEnd);
    }
    void closeClientEnd() {
        if (clientEnd >= 0)
            ::close(clientEnd);
        clientEnd = -1;
    }
    void send(const QByteArray &bytes) const {
        QCOMPARE(::write(clientEnd, bytes.constData(), bytes.size()), bytes.size());
    }
};
} // namespace

// The guard's side: what it does when its client lets it go and when the client dies, and how it tells the
// two apart on the channel the client hands down.
class TstGuardRun : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCoreApplication::setApplicationName(u"tst_guardrun"_s); }

    void endOfTheClient_data() {
        QTest::addColumn<GuardedClient::End>("how");
        QTest::addColumn<bool>("newerClient");
        QTest::addColumn<bool>("clearFails");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("proxyCalls");
        QTest::addColumn<int>("coreKills");
        QTest::newRow("let go") << GuardedClient::End::Done << false << false << 0 << QStringList() << 0;
        QTest::newRow("died") << GuardedClient::End::Died << false << false << 0 << QStringList{u"clear"_s}
                              << 1;
        QTest::newRow("died, a newer client runs")
            << GuardedClient::End::Died << true << false << 0 << QStringList() << 0;
        QTest::newRow("died, the clear fails")
            << GuardedClient::End::Died << false << true << 1 << QStringList{u"clear"_s} << 1;
    }
    void endOfTheClient() {
        QFETCH(GuardedClient::End, how);
        QFETCH(bool, newerClient);
        QFETCH(bool, clearFails);
        QFETCH(int, exitCode);
        QFETCH(QStringList, proxyCalls);
        QFETCH(int, coreKills);
        const QString key = u"tst_guardrun-"_s + QString::number(QCoreApplication::applicationPid());
        auto lock = InstanceLock::create(key);
        auto newer = InstanceLock::create(key);
        QString error;
        if (newerClient)
            QCOMPARE(newer->tryLock(error), InstanceLock::State::Acquired);
        FakeSystemProxy proxy;
        if (clearFails)
            proxy.clearResult = PlatformResult::failure(u"refused"_s);
        FakeCoreProcesses cores;
        StubClient client;
        QObject context;
        bool restoring = false;
        std::optional<int> exited;
        GuardRun::start(client, *lock, proxy, cores, &context, restoring, [&](int code) { exited = code; });
        QTest::qWait(20);
        // Nothing before the client ends.
        QVERIFY(!exited);
        QVERIFY(proxy.calls.isEmpty());
        client.end(how);
        QTRY_VERIFY(exited.has_value());
        QCOMPARE(*exited, exitCode);
        QCOMPARE(proxy.calls, proxyCalls);
        QCOMPARE(cores.killAllCount, coreKills);
        QVERIFY(!restoring);
    }

    // What the client writes and how its end of the channel closes.
    void channelFromTheClient_data() {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("closedBeforeTheGuard");
        QTest::addColumn<GuardedClient::End>("how");
        QTest::newRow("done") << ConnectionGuard::kDoneMessage << false << GuardedClient::End::Done;
        QTest::newRow("done, closed before the guard watches")
            << ConnectionGuard::kDoneMessage << true << GuardedClient::End::Done;
        QTest::newRow("closed without a word") << QByteArray() << false << GuardedClient::End::Died;
        QTest::newRow("gone before the guard watches") << QByteArray() << true << GuardedClient::End::Died;
        QTest::newRow("part of the word") << QByteArray("do") << false << GuardedClient::End::Died;
        QTest::newRow("something else") << QByteArray("done\nand more") << false << GuardedClient::End::Died;
    }
    void channelFromTheClient() {
        QFETCH(QByteArray, sent);
        QFETCH(bool, closedBeforeTheGuard);
        QFETCH(GuardedClient::End, how);
        Channel channel;
        QVERIFY(channel.guardEnd >= 0);
        channel.send(sent);
        if (closedBeforeTheGuard)
            channel.closeClientEnd();
        QString error;
        auto client =
            GuardedClient::create({ConnectionGuard::kOption, QString::number(channel.guardEnd)}, error);
        QVERIFY2(client, qPrintable(error));
        channel.guardEnd = -1; // the watch owns it now
        QSignalSpy ended(client.get(), &GuardedClient::ended);
        if (!closedBeforeTheGuard) {
            QTest::qWait(50);
            // A client that wrote part of a word and is alive is still watched.
            if (sent.size() < ConnectionGuard::kDoneMessage.size())
                QCOMPARE(ended.size(), 0);
            channel.closeClientEnd();
        }
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(ended.at(0).at(0).value<GuardedClient::End>(), how);
        QTest::qWait(20);
        QCOMPARE(ended.size(), 1);
    }

    // Only a socket of this user, named on the command line, is a client's.
    void notAClient_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("nothing") << QString();
        QTest::newRow("not a number") << u"x"_s;
        QTest::newRow("standard input") << u"0"_s;
        QTest::newRow("a closed descriptor") << u"999"_s;
        QTest::newRow("a pipe") << u"pipe"_s;
        QTest::newRow("a file") << u"file"_s;
    }
    void notAClient() {
        QFETCH(QString, what);
        QFile file(QCoreApplication::applicationFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList arguments{ConnectionGuard::kOption};
        int pipeEnds[2] = {-1, -1};
        QCOMPARE(::pipe2(pipeEnds, O_CLOEXEC), 0);
        const auto closePipe = qScopeGuard([&] {
            ::close(pipeEnds[0]);
            ::close(pipeEnds[1]);
        });
        if (what == u"pipe"_s)
            arguments << QString::number(pipeEnds[0]);
        else if (what == u"file"_s)
            arguments << QString::number(file.handle());
        else if (!what.isEmpty())
            arguments << what;
        QString error;
        QVERIFY(!GuardedClient::create(arguments, error));
        QVERIFY(!error.isEmpty());
    }

    // The client lets go of a guard that has already ended (killed, or crashed): the client goes on.
    void releaseAfterTheGuardIsGone() {
        const QString program = QStandardPaths::findExecutable(u"true"_s);
        QVERIFY(!program.isEmpty());
        const auto guard = ConnectionGuard::create(program);
        const PlatformResult started = guard->start();
        QVERIFY2(started.ok, qPrintable(started.error));
        QTest::qWait(300); // `true` has ended
        // As a client that ignores nothing: writing to a channel nobody reads must not end it.
        ::signal(SIGPIPE, SIG_DFL);
        guard->release();
        QVERIFY(!guard->started());
    }

    // The guard is out of the client's session (a terminal's hang-up does not reach it) and not its child
    // (nothing of it is left for the client to reap), and its standard input is not the client's terminal.
    void guardIsOutOfTheClientsSession() {
        QTemporaryDir dir;
        const QString report = dir.filePath(u"report"_s);
        const QString standIn = dir.filePath(u"guard"_s);
        QVERIFY(writeStandIn(standIn, "#!/bin/sh\nread -r stdin_line; echo \"$(ps -o sid= -o ppid= -p $$) "
                                      "${stdin_line:-empty}\" > \"$0.report\"\n"));
        const auto guard = ConnectionGuard::create(standIn);
        QVERIFY(guard->start().ok);
        QTRY_VERIFY(QFileInfo(standIn + u".report"_s).size() > 0);
        QFile file(standIn + u".report"_s);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList seen = QString::fromUtf8(file.readAll()).simplified().split(u' ');
        QCOMPARE(seen.size(), 3);
        QVERIFY(seen.at(0).toLongLong() != qint64(::getsid(0)));
        QVERIFY(seen.at(1).toLongLong() != QCoreApplication::applicationPid());
        QCOMPARE(seen.at(2), u"empty"_s);
        guard->release();
    }

    // The real executable: told "done" it exits with 0 and writes nothing; a client that is gone before it
    // watches has it restore at once, on the client's own output.
    void guardExecutable_data() {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("let go") << ConnectionGuard::kDoneMessage << QByteArray();
        QTest::newRow("client gone")
            << QByteArray() << QByteArray("guard: the client ended while connected; giving the network back");
    }
    void guardExecutable() {
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, output);
        if (qgetenv("GSETTINGS_BACKEND") != "keyfile")
            QSKIP("run inside scripts/with-test-session, which keeps the desktop proxy setting private");
        const QString norvel = qEnvironmentVariable("NORVEL_BINARY_DIR") + u"/src/app/norvel"_s;
        QVERIFY2(QFileInfo(norvel).isExecutable(), qPrintable(norvel));
        Channel channel;
        channel.send(sent);
        channel.closeClientEnd();
        QProcess guard;
        guard.setProcessChannelMode(QProcess::MergedChannels);
        const int readEnd = channel.guardEnd;
        // Handed down as the client hands it down: inherited, named on the command line.
        guard.setChildProcessModifier([readEnd] { ::fcntl(readEnd, F_SETFD, 0); });
        guard.start(norvel, {ConnectionGuard::kOption, QString::number(readEnd)});
        QVERIFY(guard.waitForFinished(10000));
        QCOMPARE(guard.exitStatus(), QProcess::NormalExit);
        QCOMPARE(guard.exitCode(), 0);
        const QByteArray written = guard.readAll();
        if (output.isEmpty())
            QCOMPARE(written, QByteArray());
        else
            QVERIFY2(written.contains(output), written.constData());
    }
};

QTEST_GUILESS_MAIN(TstGuardRun)
#include "tst_guardrun.moc"
