#include "app/AppNames.h"
#include "app/ExitGuard.h"
#include "connection/MyHomePageState.h"

#include "StandInScript.h"
#include "TestHttpServer.h"
#include "core/api/Api.h"
#include "core/common/AppCommon.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"
#include "platform/PlatformServices.h"
#include "platform/core/ProcessKillLinux.h"
#include "platform/proxy/GnomeProxySettings.h"
#include "platform/proxy/SavedProxySetting.h"
#include "platform/proxy/SystemProxyLinux.h"
#include "platform/session/ConnectionGuard.h"

#include "UserProxyFixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

// A client told to end while connected, with the real core and the real GNOME (and KDE) setting: a signal it
// can answer runs the clean-up (the user's own proxy back, no core left) and lets its guard go; a death it
// cannot answer (SIGKILL, a crash, killed while frozen) leaves the restore to the guard, `norvel --guard`.
class TstClientEnding : public QObject {
    Q_OBJECT
private:
    // The guard acts within a second of the death; a test machine shared with other builds may be slower to
    // run it than the user's.
    static constexpr int kGuardActsMs = 1000;
    static constexpr int kSchedulingSlackMs = 2000;

    QTemporaryDir m_dir;

    // The user's own KDE proxy, as kioslaverc holds it.
    static inline const QByteArray kUserKioslaverc =
        "[Proxy Settings]\nNoProxyFor=.corp.example\nProxyType=1\nhttpProxy=http://office-proxy.example "
        "3128\nhttpsProxy=http://office-proxy.example 3128\n";
    static QString kioslavercPath() {
        return QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(u"kioslaverc"_s);
    }
    static QStringList kioslaverc() {
        QFile file(kioslavercPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        lines.sort();
        return lines;
    }
    static QStringList userKioslaverc() {
        QStringList lines = QString::fromUtf8(kUserKioslaverc).split(u'\n', Qt::SkipEmptyParts);
        lines.sort();
        return lines;
    }
    QByteArray guardLog() const {
        QFile file(m_dir.filePath(u"guard.log"_s));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // What the guard's stand-in recorded: the guard's exit code once it has ended.
    QString guardExitPath() const { return m_dir.filePath(u"guard-exit"_s); }
    QString guardExit() const {
        QFile file(guardExitPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }

    // Cores of this user that still run; one that has ended and waits for its parent to notice holds nothing.
    static QString cores() { return anyProcessNamed("xray") ? u"xray runs"_s : QString(); }
    static bool portAccepts() {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, MyHomePageState::kLocalProxyPort);
        return probe.waitForConnected(100);
    }

    // The client: connects through the real core, says so, and runs until it is told to end.
    [[noreturn]] static void runConnectedClient() {
        const QByteArray config = R"({"inbounds":[{"listen":"127.0.0.1","port":10808,"protocol":"http"}],
            "outbounds":[{"protocol":"freedom"}]})";
        TestHttpServer service([config](const TestHttpServer::Request &) {
            QJsonObject envelope{
                {u"statusCode"_s, 200}, {u"statusText"_s, u"ok"_s}, {u"data"_s, QString::fromUtf8(config)}};
            return TestHttpServer::json(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
        });
        SecureStore::useMemoryBackendForTests();
        Api::setBaseUrlForTests(service.baseUrl());
        AppCommon::setStorage(StoreKeys::kDefLineId, u"3"_s);
        // The client's names: its guard finds the saved setting in their data folder.
        AppNames::apply();
        auto platform = PlatformServices::createDefault();
        platform->connectionGuard = ConnectionGuard::create(qEnvironmentVariable("NORVEL_CHILD_GUARD"));
        MyHomePageState state(*platform);
        ExitGuard::install(*QCoreApplication::instance());
        QObject::connect(&state, &MyHomePageState::changed, &state, [&state] {
            if (state.isBusy())
                return;
            std::printf(state.isConnected() ? "STATE connected\n" : "STATE disconnected\n");
            std::fflush(stdout);
        });
        // The test's orders on standard input: "press" as the power button, "close" as the window's close.
        QSocketNotifier orders(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&orders, &QSocketNotifier::activated, &state, [&state, &orders] {
            char order[16] = {};
            const ssize_t count = ::read(STDIN_FILENO, order, sizeof order - 1);
            if (count <= 0) {
                orders.setEnabled(false);
                return;
            }
            if (QByteArray(order).startsWith("press"))
                state.pressBtn();
            else if (QByteArray(order).startsWith("close"))
                state.cleanUpBeforeClose([](bool cleared) { QCoreApplication::exit(cleared ? 0 : 1); });
        });
        state.pressBtn();
        std::_Exit(QCoreApplication::exec());
    }

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsSet("NORVEL_CHILD_CLIENT"))
            runConnectedClient();
        const QString root = qEnvironmentVariable("NORVEL_SOURCE_DIR");
        if (root.isEmpty() || !QFileInfo(root + u"/xray-core/xray"_s).isExecutable())
            QSKIP("xray-core/xray is missing: run scripts/setup");
        if (qgetenv("GSETTINGS_BACKEND") != "keyfile")
            QSKIP("run inside scripts/with-test-session, which keeps the desktop proxy setting private");
        // The client finds its core under the working directory.
        QVERIFY(QDir::setCurrent(root));
        AppNames::apply();
        // Stands in for the client's executable as its guard, and keeps the guard's exit code.
        const QString norvel = qEnvironmentVariable("NORVEL_BINARY_DIR") + u"/src/app/norvel"_s;
        QVERIFY2(QFileInfo(norvel).isExecutable(), qPrintable(norvel));
        QVERIFY(writeStandIn(m_dir.filePath(u"guard"_s),
                             "#!/bin/sh\n\"$NORVEL_GUARD_PROGRAM\" \"$@\" >> \"$NORVEL_GUARD_LOG\" 2>&1\n"
                             "echo $? > \"$NORVEL_GUARD_EXIT\"\n"));
        qputenv("NORVEL_GUARD_PROGRAM", QFile::encodeName(norvel));
        qputenv("NORVEL_GUARD_EXIT", QFile::encodeName(guardExitPath()));
        qputenv("NORVEL_GUARD_LOG", QFile::encodeName(m_dir.filePath(u"guard.log"_s)));
    }

    void init() {
        QFile::remove(guardExitPath());
        QFile::remove(m_dir.filePath(u"guard.log"_s));
        QFile::remove(kioslavercPath());
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    }

    void cleanup() {
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        QFile::remove(kioslavercPath());
        QFile::remove(SavedProxySetting::defaultPath());
    }

private:
    // The client connected through the real core, with the user's own proxy in place before it; `desktop`
    // chooses the settings it writes ("" for both, GNOME's and KDE's).
    void startConnected(QProcess &client, const QByteArray &desktop) {
        QVERIFY(GnomeProxySettings::write(UserProxy::office()).ok);
        {
            QFile file(kioslavercPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kUserKioslaverc);
        }
        QTRY_VERIFY_WITH_TIMEOUT(cores().isEmpty(), 5000);
        QByteArray output;
        QVERIFY2(startConnectedClient(client, output, desktop), output.constData());
        QTRY_COMPARE_WITH_TIMEOUT(UserProxy::current().httpHost, u"127.0.0.1"_s, 10000);
        if (desktop.isEmpty())
            QVERIFY(kioslaverc().contains(u"httpProxy=http://127.0.0.1 10808"_s));
        QVERIFY(!cores().isEmpty());
    }
    // Starts this program as the connected client, with its guard, on `desktop`; true once it says it is
    // connected.
    bool startConnectedClient(QProcess &client, QByteArray &output, const QByteArray &desktop) {
        qputenv("XDG_CURRENT_DESKTOP", desktop);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"NORVEL_CHILD_CLIENT"_s, u"1"_s);
        env.insert(u"NORVEL_CHILD_GUARD"_s, m_dir.filePath(u"guard"_s));
        // A crash ends the process as it would end the client, without a stack dump first.
        env.insert(u"QTEST_DISABLE_STACK_DUMP"_s, u"1"_s);
        client.setProcessEnvironment(env);
        client.start(QCoreApplication::applicationFilePath());
        return QTest::qWaitFor(
            [&] { return (output += client.readAllStandardOutput()).contains("STATE connected"); }, 30000);
    }
    static void waitFor(QProcess &client, const QByteArray &line) {
        QByteArray output;
        QTRY_VERIFY2_WITH_TIMEOUT((output += client.readAllStandardOutput()).contains(line),
                                  output.constData(), 30000);
    }
    void verifyUsersOwnSetting(const QByteArray &desktop, int withinMs) {
        QTRY_COMPARE_WITH_TIMEOUT(UserProxy::current(), UserProxy::office(), withinMs);
        if (desktop.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(kioslaverc(), userKioslaverc(), withinMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(SavedProxySetting::defaultPath()), withinMs);
    }

private slots:
    // A signal the client answers: its own clean-up gives the setting back and lets the guard go untouched.
    void endedWhileConnected_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void endedWhileConnected() {
        QFETCH(int, signalNumber);
        QProcess client;
        startConnected(client, "GNOME");
        if (QTest::currentTestFailed())
            return;

        ::kill(pid_t(client.processId()), signalNumber);
        QVERIFY(client.waitForFinished(10000));
        QCOMPARE(client.exitStatus(), QProcess::NormalExit);
        QCOMPARE(client.exitCode(), 128 + signalNumber);
        // Killed before the client ended; gone once the system has reaped it.
        QTRY_COMPARE_WITH_TIMEOUT(cores(), QString(), 5000);
        verifyUsersOwnSetting("GNOME", 10000);
        QTRY_COMPARE_WITH_TIMEOUT(guardExit(), u"0"_s, 5000);
        QVERIFY(!guardLog().contains("guard: the client ended while connected"));
    }

    // A death the client cannot answer: the guard gives the user's own setting back within a second (GNOME's
    // and KDE's), no core is left, and the guard itself ends.
    void guardRestoresAfterADeath_data() {
        QTest::addColumn<QList<int>>("sent");
        QTest::addColumn<QByteArray>("desktop");
        QTest::newRow("SIGKILL") << QList<int>{SIGKILL} << QByteArray("GNOME");
        QTest::newRow("SIGSEGV") << QList<int>{SIGSEGV} << QByteArray("GNOME");
        QTest::newRow("frozen, then SIGKILL") << QList<int>{SIGSTOP, SIGKILL} << QByteArray("GNOME");
        QTest::newRow("SIGKILL, GNOME and KDE") << QList<int>{SIGKILL} << QByteArray();
    }
    void guardRestoresAfterADeath() {
        QFETCH(QList<int>, sent);
        QFETCH(QByteArray, desktop);
        QProcess client;
        startConnected(client, desktop);
        if (QTest::currentTestFailed())
            return;

        for (const int number : sent) {
            ::kill(pid_t(client.processId()), number);
            if (number != SIGSTOP)
                continue;
            // A frozen client is not a dead one.
            QTest::qWait(500);
            QCOMPARE(UserProxy::current().httpHost, u"127.0.0.1"_s);
            QVERIFY(!QFile::exists(guardExitPath()));
        }
        // From the death on: a crash handler may take its time before the process is gone.
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QProcess::NotRunning, 10000);
        QCOMPARE(client.exitStatus(), QProcess::CrashExit);
        verifyUsersOwnSetting(desktop, kGuardActsMs + kSchedulingSlackMs);
        QTRY_COMPARE_WITH_TIMEOUT(cores(), QString(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(guardExit(), u"0"_s, 5000 + kSchedulingSlackMs);
        QVERIFY2(guardLog().contains("guard: the client ended while connected"), guardLog().constData());
    }

    // The client's own ends: its restore puts the setting back, and the guard ends with 0 without touching
    // it. A reconnect gets a guard of its own.
    void orderlyEndLetsTheGuardGo_data() {
        QTest::addColumn<QByteArray>("order");
        QTest::newRow("disconnect") << QByteArray("press\n");
        QTest::newRow("close") << QByteArray("close\n");
    }
    void orderlyEndLetsTheGuardGo() {
        QFETCH(QByteArray, order);
        QProcess client;
        startConnected(client, QByteArray());
        if (QTest::currentTestFailed())
            return;

        client.write(order);
        if (order.startsWith("close")) {
            QVERIFY(client.waitForFinished(10000));
            QCOMPARE(client.exitCode(), 0);
        } else {
            waitFor(client, "STATE disconnected");
        }
        verifyUsersOwnSetting(QByteArray(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(guardExit(), u"0"_s, 5000);
        QVERIFY2(!guardLog().contains("guard: the client ended while connected"), guardLog().constData());
        // Nothing changes the setting after the restore.
        QTest::qWait(500);
        verifyUsersOwnSetting(QByteArray(), 0);
        if (order.startsWith("close"))
            return;

        QFile::remove(guardExitPath());
        client.write("press\n");
        waitFor(client, "STATE connected");
        QTRY_COMPARE_WITH_TIMEOUT(UserProxy::current().httpHost, u"127.0.0.1"_s, 10000);
        ::kill(pid_t(client.processId()), SIGKILL);
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QProcess::NotRunning, 10000);
        verifyUsersOwnSetting(QByteArray(), kGuardActsMs + kSchedulingSlackMs);
        QTRY_COMPARE_WITH_TIMEOUT(guardExit(), u"0"_s, 5000 + kSchedulingSlackMs);
    }

    // KDE's setting is written one command at a time on the event loop. The core dies while connected,
    // and the session ends (SIGTERM) just after the clear that gives the user's setting back has made its
    // first write: the client finishes that clear before it goes. The next clear (the next start, the logon
    // repair) then finds nothing of the client's.
    void kdeRestoreCutByTheEnd() {
        const QString kwriteconfig = QStandardPaths::findExecutable(u"kwriteconfig5"_s);
        if (kwriteconfig.isEmpty() || QStandardPaths::findExecutable(u"kreadconfig5"_s).isEmpty())
            QSKIP("kwriteconfig5/kreadconfig5 are not installed (scripts/setup installs libkf5config-bin)");
        // The user's own KDE setting: no proxy.
        QProcess write;
        write.start(kwriteconfig, {u"--file"_s, u"kioslaverc"_s, u"--group"_s, u"Proxy Settings"_s,
                                   u"--key"_s, u"ProxyType"_s, u"0"_s});
        QVERIFY(write.waitForFinished() && write.exitCode() == 0);
        const QStringList users = kioslaverc();
        QTRY_VERIFY_WITH_TIMEOUT(cores().isEmpty(), 5000);

        QProcess client;
        QByteArray output;
        QVERIFY2(startConnectedClient(client, output, "KDE"), output.constData());
        QTRY_VERIFY_WITH_TIMEOUT(kioslaverc().contains(u"ProxyType=1"_s), 10000);
        const QStringList connected = kioslaverc();
        QProcess pgrep;
        pgrep.start(u"pgrep"_s, {u"-P"_s, QString::number(client.processId()), u"-x"_s, u"xray"_s});
        QVERIFY(pgrep.waitForFinished());
        const pid_t core = pid_t(QString::fromUtf8(pgrep.readAllStandardOutput()).trimmed().toInt());
        QVERIFY(core > 0);
        ::kill(core, SIGKILL); // the core dies while connected
        // Polled without the event loop, so that the signal follows the first write at once.
        QElapsedTimer waited;
        waited.start();
        while (kioslaverc() == connected && waited.elapsed() < 10000)
            ::usleep(200);
        ::kill(pid_t(client.processId()), SIGTERM); // the session ends now
        QVERIFY(client.waitForFinished(10000));
        output += client.readAllStandardOutput();
        QCOMPARE(client.exitCode(), 128 + SIGTERM);
        QCOMPARE(kioslaverc(), users);
        QVERIFY2(!QFile::exists(SavedProxySetting::defaultPath()), output.constData());

        SystemProxyLinux next;
        QObject context;
        std::optional<PlatformResult> cleared;
        next.clear(&context, [&](const PlatformResult &r) { cleared = r; });
        QTRY_VERIFY_WITH_TIMEOUT(cleared.has_value(), 10000);
        QVERIFY2(cleared->ok, qPrintable(cleared->error));
        QCOMPARE(kioslaverc(), users);
    }
};

QTEST_GUILESS_MAIN(TstClientEnding)
#include "tst_clientending.moc"
