#include "app/ExitGuard.h"
#include "connection/MyHomePageState.h"

#include "TestHttpServer.h"
#include "core/api/Api.h"
#include "core/common/AppCommon.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"
#include "platform/PlatformServices.h"
#include "platform/proxy/GnomeProxySettings.h"
#include "platform/proxy/SavedProxySetting.h"
#include "platform/proxy/SystemProxyLinux.h"

#include "UserProxyFixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

// A client told to end while connected, with the real core and the real GNOME setting: a signal it can
// answer runs the clean-up (the user's own proxy back, no core left); SIGKILL, which it cannot answer,
// still leaves no core, and the next start clears the stale setting.
class TstClientEnding : public QObject {
    Q_OBJECT
private:
    static QString cores() {
        QProcess p;
        p.start(u"pgrep"_s, {u"-U"_s, QString::number(::getuid()), u"-x"_s, u"xray"_s});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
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
        auto platform = PlatformServices::createDefault();
        MyHomePageState state(*platform);
        ExitGuard::install(*QCoreApplication::instance());
        QObject::connect(&state, &MyHomePageState::changed, &state, [&state] {
            if (state.isConnected())
                std::printf("CONNECTED\n");
            std::fflush(stdout);
        });
        state.pressBtn();
        std::_Exit(QCoreApplication::exec());
    }

    // Starts this program as the connected client; true once it says it is connected.
    static bool startConnectedClient(QProcess &client, QByteArray &output) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"NORVEL_CHILD_CLIENT"_s, u"1"_s);
        client.setProcessEnvironment(env);
        client.start(QCoreApplication::applicationFilePath());
        return QTest::qWaitFor(
            [&] { return (output += client.readAllStandardOutput()).contains("CONNECTED"); }, 30000);
    }

    // The KDE setting, line by line: KConfig may write the keys in another order.
    static QStringList kioslaverc() {
        QFile file(qEnvironmentVariable("XDG_CONFIG_HOME") + u"/kioslaverc"_s);
        QStringList lines = file.open(QIODevice::ReadOnly)
                                ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                : QStringList();
        lines.sort();
        return lines;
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
    }

    void endedWhileConnected_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGKILL") << int(SIGKILL);
    }
    void endedWhileConnected() {
        QFETCH(int, signalNumber);
        QVERIFY(GnomeProxySettings::write(UserProxy::office()).ok);
        QTRY_VERIFY_WITH_TIMEOUT(cores().isEmpty(), 5000);
        QProcess client;
        QByteArray output;
        QVERIFY2(startConnectedClient(client, output), output.constData());
        QTRY_COMPARE_WITH_TIMEOUT(UserProxy::current().httpHost, u"127.0.0.1"_s, 10000);
        QVERIFY(!cores().isEmpty());

        ::kill(pid_t(client.processId()), signalNumber);
        QVERIFY(client.waitForFinished(10000));
        if (signalNumber == SIGKILL) {
            // The core dies with the client, at once.
            QTRY_VERIFY_WITH_TIMEOUT(cores().isEmpty(), 5000);
            QCOMPARE(UserProxy::current().httpHost, u"127.0.0.1"_s);
            // The next start finds the setting pointing at a port where nothing listens, and clears it.
            QTRY_VERIFY(!portAccepts());
            SystemProxyLinux next;
            QObject context;
            std::optional<PlatformResult> cleared;
            next.clear(&context, [&](const PlatformResult &r) { cleared = r; });
            QTRY_VERIFY(cleared.has_value());
            QVERIFY2(cleared->ok, qPrintable(cleared->error));
        } else {
            QCOMPARE(client.exitStatus(), QProcess::NormalExit);
            QCOMPARE(client.exitCode(), 128 + signalNumber);
            // Killed before the client ended; gone once the system has reaped it.
            QTRY_COMPARE_WITH_TIMEOUT(cores(), QString(), 5000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(UserProxy::current(), UserProxy::office(), 10000);
        QVERIFY(!QFile::exists(SavedProxySetting::defaultPath()));
    }

    // KDE's setting is written one command at a time on the event loop. The core dies while connected,
    // and the session ends (SIGTERM) just after the clear that gives the user's setting back has made its
    // first write: the client finishes that clear before it goes. The next clear (the next start, the logon
    // repair) then finds nothing of the client's.
    void kdeRestoreCutByTheEnd() {
        const QString kwriteconfig = QStandardPaths::findExecutable(u"kwriteconfig5"_s);
        if (kwriteconfig.isEmpty() || QStandardPaths::findExecutable(u"kreadconfig5"_s).isEmpty())
            QSKIP("kwriteconfig5/kreadconfig5 are not installed (scripts/setup installs libkf5config-bin)");
        const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
        qputenv("XDG_CURRENT_DESKTOP", "KDE");
        const auto restoreDesktop = qScopeGuard([&] { qputenv("XDG_CURRENT_DESKTOP", desktop); });
        // The user's own KDE setting: no proxy.
        QProcess write;
        write.start(kwriteconfig, {u"--file"_s, u"kioslaverc"_s, u"--group"_s, u"Proxy Settings"_s,
                                   u"--key"_s, u"ProxyType"_s, u"0"_s});
        QVERIFY(write.waitForFinished() && write.exitCode() == 0);
        const QStringList users = kioslaverc();
        QTRY_VERIFY_WITH_TIMEOUT(cores().isEmpty(), 5000);

        QProcess client;
        QByteArray output;
        QVERIFY2(startConnectedClient(client, output), output.constData());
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
