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

#include <QProcess>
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
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"NORVEL_CHILD_CLIENT"_s, u"1"_s);
        QProcess client;
        client.setProcessEnvironment(env);
        client.start(QCoreApplication::applicationFilePath());
        QByteArray output;
        QTRY_VERIFY2_WITH_TIMEOUT((output += client.readAllStandardOutput()).contains("CONNECTED"),
                                  output.constData(), 30000);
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
};

QTEST_GUILESS_MAIN(TstClientEnding)
#include "tst_clientending.moc"
