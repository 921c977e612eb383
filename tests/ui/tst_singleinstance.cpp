#include "app/SingleInstance.h"

#include "LogCapture.h"
#include "platform/session/InstanceLock.h"
#include "platform/session/PeerUser.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <optional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

class TstSingleInstance : public QObject {
    Q_OBJECT
private:
    static std::optional<SingleInstance::Role> startAndWait(SingleInstance &instance) {
        std::optional<SingleInstance::Role> role;
        instance.start([&role](SingleInstance::Role r) { role = r; });
        (void)QTest::qWaitFor([&role] { return role.has_value(); }, 5000);
        return role;
    }

private slots:
    void secondLaunchAsksTheFirstToComeForward() {
        const QString key = u"norvel-test-"_s + QUuid::createUuid().toString(QUuid::Id128);
        SingleInstance first(key);
        QCOMPARE(startAndWait(first), SingleInstance::Role::Primary);
        QSignalSpy activations(&first, &SingleInstance::activationRequested);

        SingleInstance second(key);
        QCOMPARE(startAndWait(second), SingleInstance::Role::Secondary);
        QTRY_COMPARE(activations.count(), 1);
    }

    void staleSocketDoesNotBlockTheFirstInstance() {
#ifdef Q_OS_UNIX
        const QString key = u"norvel-test-"_s + QUuid::createUuid().toString(QUuid::Id128);
        {
            // A socket file whose listener is gone, as after a crash.
            QLocalServer crashed;
            QVERIFY(crashed.listen(SingleInstance::serverName(key)));
            const QString path = crashed.fullServerName();
            crashed.close();
            QFile marker(path);
            QVERIFY(marker.open(QIODevice::WriteOnly)); // leave a plain file where the socket was
        }
        SingleInstance instance(key);
        QCOMPARE(startAndWait(instance), SingleInstance::Role::Primary);
        SingleInstance later(key);
        QCOMPARE(startAndWait(later), SingleInstance::Role::Secondary);
#else
        QSKIP("socket files exist on Unix only");
#endif
    }

    // Not in the shared temporary folder, where another user could take the name first.
    void socketIsInTheUsersOwnRuntimeFolder() {
#ifdef Q_OS_UNIX
        const QFileInfo socket(SingleInstance::serverName(SingleInstance::defaultKey()));
        QCOMPARE(socket.absolutePath(), QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
        QVERIFY(socket.absolutePath() != QDir::tempPath());
        const QFileInfo folder(socket.absolutePath());
        QCOMPARE(folder.ownerId(), uint(geteuid()));
        QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                         QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
#else
        QSKIP("pipe names have no folder");
#endif
    }

    // A socket that cannot be listened on (here a folder stands at its name; on Windows a pipe another
    // user took) does not keep the client from starting: the lock alone keeps a second one out. A later
    // start cannot reach it, waits for the lock and fails rather than run beside it.
    void failedListenStillStarts() {
#ifdef Q_OS_UNIX
        const QString key = u"norvel-test-"_s + QUuid::createUuid().toString(QUuid::Id128);
        const QString path = SingleInstance::serverName(key);
        QVERIFY(QDir().mkpath(path));
        LogCapture log;
        SingleInstance instance(key);
        QCOMPARE(startAndWait(instance), SingleInstance::Role::Primary);
        QVERIFY(log.anyContains(u"单实例监听失败"_s));
        SingleInstance later(key);
        later.setLockWait(std::chrono::milliseconds(SingleInstance::kRetryMs * 3));
        QCOMPARE(startAndWait(later), SingleInstance::Role::Failed);
        QDir(path).removeRecursively();
#else
        QSKIP("socket files exist on Unix only");
#endif
    }

    // The user id of the other end, as the single instance checks it on both sides.
    void peerOfAnotherUserIsNotThisUser() {
#ifdef Q_OS_UNIX
        const QString helper = u"/usr/bin/python3"_s;
        const QString setpriv = QStandardPaths::findExecutable(u"setpriv"_s);
        if (geteuid() != 0 || setpriv.isEmpty() || !QFileInfo::exists(helper))
            QSKIP("needs root, setpriv and python3 to connect as another user");
        QTemporaryDir dir(u"/tmp/norvel-peer-XXXXXX"_s);
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::WriteOther |
                                                      QFile::ExeOther));
        QLocalServer server;
        server.setSocketOptions(QLocalServer::WorldAccessOption);
        QVERIFY(server.listen(dir.filePath(u"s"_s)));

        const QString connectAndWait =
            u"import socket,sys,time; s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1]); time.sleep(5)"_s;
        QProcess stranger;
        stranger.start(setpriv, {u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, helper, u"-c"_s,
                                 connectAndWait, server.fullServerName()});
        QVERIFY(server.waitForNewConnection(5000));
        QLocalSocket *theirs = server.nextPendingConnection();
        QVERIFY(!peerIsThisUser(theirs->socketDescriptor(), true));

        QLocalSocket mine;
        mine.connectToServer(server.fullServerName());
        QVERIFY(server.waitForNewConnection(5000));
        QLocalSocket *ours = server.nextPendingConnection();
        QVERIFY(peerIsThisUser(ours->socketDescriptor(), true));
        QVERIFY(mine.waitForConnected(5000));
        QVERIFY(peerIsThisUser(mine.socketDescriptor(), false));
        stranger.kill();
        stranger.waitForFinished();
#else
        QSKIP("checked on Unix here");
#endif
    }

    // Only the lock decides. A holder that does not answer (busy, or a repair run at logon that listens
    // nowhere) keeps its socket: a later start never removes it and waits while the lock stays held. Once
    // the holder ends, even after some seconds, the later start becomes the primary; one that never ends
    // is a failure, not a quiet exit.
    void lockHolderThatDoesNotAnswer_data() {
        QTest::addColumn<int>("releaseAfterMs");
        QTest::newRow("holder stays") << -1;
        QTest::newRow("holder ends in a moment") << SingleInstance::kRetryMs * 3;
        QTest::newRow("holder ends after some seconds") << 4000;
    }
    void lockHolderThatDoesNotAnswer() {
#ifdef Q_OS_UNIX
        QFETCH(int, releaseAfterMs);
        const QString key = u"norvel-test-"_s + QUuid::createUuid().toString(QUuid::Id128);
        auto holder = InstanceLock::create(key);
        QString error;
        QCOMPARE(holder->tryLock(error), InstanceLock::State::Acquired);
        // Where the holder would listen: something that refuses every connection.
        const QString socket = SingleInstance::serverName(key);
        QFile busy(socket);
        QVERIFY(busy.open(QIODevice::WriteOnly));
        busy.close();
        if (releaseAfterMs >= 0)
            QTimer::singleShot(releaseAfterMs, this, [&holder] { holder.reset(); });

        LogCapture log;
        SingleInstance later(key);
        // The real wait is long; a holder that never ends need not keep the test that long.
        if (releaseAfterMs < 0)
            later.setLockWait(std::chrono::milliseconds(SingleInstance::kRetryMs * 5));
        std::optional<SingleInstance::Role> role;
        later.start([&role](SingleInstance::Role r) { role = r; });
        QTRY_VERIFY_WITH_TIMEOUT(role.has_value(), 10000);
        if (releaseAfterMs >= 0) {
            QCOMPARE(*role, SingleInstance::Role::Primary);
            return;
        }
        QCOMPARE(*role, SingleInstance::Role::Failed);
        QVERIFY(log.anyContains(u"没有应答"_s));
        QVERIFY(QFileInfo(socket).isFile());
#else
        QSKIP("checked on Unix here; the Windows mutex is compile-checked");
#endif
    }

    // A primary of an earlier build brings its window forward and hangs up without a word: a later start
    // that keeps asking must not pull the window forward at every retry. A primary of this build still
    // answers the repeated request.
    void earlierPrimaryIsBroughtForwardOnce() {
        const QString key = u"norvel-test-"_s + QUuid::createUuid().toString(QUuid::Id128);
        auto holder = InstanceLock::create(key);
        QString error;
        QCOMPARE(holder->tryLock(error), InstanceLock::State::Acquired);
        QLocalServer earlier;
        QLocalServer::removeServer(SingleInstance::serverName(key));
        QVERIFY(earlier.listen(SingleInstance::serverName(key)));
        int broughtForward = 0;
        QList<QByteArray> requests;
        connect(&earlier, &QLocalServer::newConnection, &earlier, [&] {
            while (QLocalSocket *peer = earlier.nextPendingConnection()) {
                connect(peer, &QLocalSocket::readyRead, peer, [&, peer] {
                    const QByteArray request = peer->readAll();
                    requests << request;
                    if (request.contains("activate"))
                        ++broughtForward;
                    peer->disconnectFromServer();
                });
                connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            }
        });
        LogCapture log;
        SingleInstance later(key);
        later.setLockWait(std::chrono::milliseconds(SingleInstance::kRetryMs * 10));
        std::optional<SingleInstance::Role> role;
        later.start([&role](SingleInstance::Role r) { role = r; });
        QTRY_VERIFY_WITH_TIMEOUT(role.has_value(), 10000);
        QCOMPARE(*role, SingleInstance::Role::Failed);
        QVERIFY2(requests.size() > 1, "the later start gave up without asking again");
        QCOMPARE(broughtForward, 1);
        earlier.close();
        holder.reset();

        SingleInstance current(key);
        QCOMPARE(startAndWait(current), SingleInstance::Role::Primary);
        QSignalSpy activations(&current, &SingleInstance::activationRequested);
        QLocalSocket again;
        again.connectToServer(SingleInstance::serverName(key));
        QVERIFY(again.waitForConnected(2000));
        again.write(requests.last());
        QTRY_VERIFY(again.bytesAvailable() > 0 || again.state() == QLocalSocket::UnconnectedState);
        QCOMPARE(again.readAll(), QByteArray("shown\n"));
        QCOMPARE(activations.count(), 1);
    }

    void keyIsStablePerUser() {
        QCOMPARE(SingleInstance::defaultKey(), SingleInstance::defaultKey());
        QVERIFY(SingleInstance::defaultKey().startsWith(u"norvel-client-"_s));
    }
};

QTEST_MAIN(TstSingleInstance)
#include "tst_singleinstance.moc"
