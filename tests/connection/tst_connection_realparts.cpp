#include "connection/MyHomePageState.h"

#include "FakeUserFeedback.h"
#include "HttpCallsSettled.h"
#include "LogCapture.h"
#include "TestHttpServer.h"
#include "platform/PlatformServices.h"

#include "core/api/Api.h"
#include "core/common/AppCommon.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"

#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// A press connects through the real core (the launcher at xray-core/xray) with the real GNOME proxy
// setting of the test session, and a second press leaves neither a proxy nor a core behind.
class TstConnectionRealParts : public QObject {
    Q_OBJECT
private:
    static QString run(const QString &program, const QStringList &args) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    static QString proxyMode() {
        return run(QStringLiteral("gsettings"),
                   {QStringLiteral("get"), QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")});
    }
    static bool portAccepts() {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, MyHomePageState::kLocalProxyPort);
        return probe.waitForConnected(100);
    }
    static QString cores() {
        return run(QStringLiteral("pgrep"), {QStringLiteral("-U"), QString::number(::getuid()),
                                             QStringLiteral("-x"), QStringLiteral("xray")});
    }

private slots:
    void initTestCase() {
        const QString root = qEnvironmentVariable("NORVEL_SOURCE_DIR");
        if (root.isEmpty() || !QFileInfo(root + QStringLiteral("/xray-core/xray")).isExecutable())
            QSKIP("xray-core/xray is missing: run scripts/setup");
        if (qgetenv("GSETTINGS_BACKEND") != "keyfile")
            QSKIP("run inside scripts/with-test-session, which keeps the desktop proxy setting private");
        // The client finds its core under the working directory.
        QVERIFY(QDir::setCurrent(root));
    }

    void pressConnectsThroughTheCoreAndPressAgainLeavesNothing_data() {
        QTest::addColumn<bool>("strayCore");
        QTest::newRow("no core running") << false;
        // A core left by an earlier run holds 127.0.0.1:10808: the connect must end it and still bind.
        QTest::newRow("core of an earlier run") << true;
    }

    void pressConnectsThroughTheCoreAndPressAgainLeavesNothing() {
        QFETCH(bool, strayCore);
        FakeUserFeedback feedback;
        LogCapture log;
        HttpCallsSettled httpCalls; // ends after the state and the servers, before the feedback
        TestHttpServer target([](const TestHttpServer::Request &) {
            return TestHttpServer::json(QByteArrayLiteral("reached"));
        });
        const QByteArray config = R"({"log":{"loglevel":"warning"},
            "inbounds":[{"listen":"127.0.0.1","port":10808,"protocol":"http"}],
            "outbounds":[{"protocol":"freedom"}]})";
        TestHttpServer service([config](const TestHttpServer::Request &) {
            QJsonObject envelope{{QStringLiteral("statusCode"), 200},
                                 {QStringLiteral("statusText"), QStringLiteral("ok")},
                                 {QStringLiteral("data"), QString::fromUtf8(config)}};
            return TestHttpServer::json(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
        });
        SecureStore::useMemoryBackendForTests();
        Api::setBaseUrlForTests(service.baseUrl());
        AppCommon::setStorage(StoreKeys::kDefLineId, QStringLiteral("3"));

        QTemporaryDir strayDir;
        QProcess stray;
        if (strayCore) {
            QFile strayConfig(strayDir.filePath(QStringLiteral("stray.json")));
            QVERIFY(strayConfig.open(QIODevice::WriteOnly) && strayConfig.write(config) == config.size());
            strayConfig.close();
            stray.setStandardOutputFile(QProcess::nullDevice());
            stray.start(QStringLiteral("./xray-core/xray"),
                        {QStringLiteral("run"), QStringLiteral("-config"), strayConfig.fileName()});
            QTRY_VERIFY_WITH_TIMEOUT(portAccepts(), 10000);
        }

        auto platform = PlatformServices::createDefault();
        MyHomePageState state(*platform);
        state.pressBtn();
        QTRY_VERIFY_WITH_TIMEOUT(!state.isBusy(), 15000);
        QVERIFY2(state.isConnected(), qPrintable(log.lines.join(u'\n') + feedback.events.join(u'\n')));
        QCOMPARE(proxyMode(), QStringLiteral("'manual'"));
        if (strayCore)
            QTRY_COMPARE(stray.state(), QProcess::NotRunning);
        QCOMPARE(service.requests().first().target, QByteArray("/ssr/ssr-line/v2rayConfig/3/1"));

        // A plain HTTP proxy request through the core reaches the local target.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, MyHomePageState::kLocalProxyPort);
        QVERIFY(socket.waitForConnected(3000));
        const QByteArray address = "127.0.0.1:" + QByteArray::number(target.port());
        socket.write("GET http://" + address + "/hello HTTP/1.1\r\nHost: " + address +
                     "\r\nConnection: close\r\n\r\n");
        QByteArray answer;
        QTRY_VERIFY_WITH_TIMEOUT((answer += socket.readAll()).contains("reached"), 5000);
        QCOMPARE(target.requests().size(), 1);
        QCOMPARE(target.requests().first().target, QByteArray("/hello"));

        state.pressBtn();
        QTRY_VERIFY_WITH_TIMEOUT(!state.isConnected() && !state.isBusy(), 5000);
        QCOMPARE(proxyMode(), QStringLiteral("'none'"));
        QTRY_COMPARE_WITH_TIMEOUT(cores(), QString(), 3000);
        QVERIFY(!feedback.events.join(u'|').contains(QStringLiteral("error:")));
    }
};

QTEST_GUILESS_MAIN(TstConnectionRealParts)
#include "tst_connection_realparts.moc"
