/*
 * Runs the demo service inside the test process and checks which way a client core sends a
 * request. initTestCase prepares what the rows share: the service, its line ports, a web server
 * and a login token. Each row then fetches a configuration, starts its own client core with it and
 * sends the same request through the proxy port. The answer is the same for both rows, so the
 * core's log has to tell the routes apart.
 */
#include "DemoDatabase.h"
#include "DemoHttp.h"
#include "DemoService.h"

#include <QHttpServer>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Fixed, unlike the other ports here, so it must be free before the first row and again between
// rows.
constexpr quint16 kClientProxyPort = 10808;

bool accepts(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(500);
}
} // namespace

// The whole road of a connection on one machine: the service's line core, a client core started from the
// configuration the service returns, and a request through 127.0.0.1:10808 to a local web server.
class TestDemoProxy : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void requestReachesTheServerThroughTheClientCore_data();
    void requestReachesTheServerThroughTheClientCore();

private:
    QString m_launcher;
    std::unique_ptr<DemoService> m_service;
    std::unique_ptr<DemoHttp> m_http;
    QHttpServer m_target;
    quint16 m_targetPort = 0;
    QByteArray m_token;
};

void TestDemoProxy::initTestCase() {
    m_launcher = qEnvironmentVariable("NORVEL_SOURCE_DIR") + u"/xray-core/xray"_s;
    QVERIFY2(QFileInfo(m_launcher).isExecutable(), "xray-core/xray is missing: run scripts/setup");
    // A core ended just before this test may still be letting go of the port.
    QTRY_VERIFY2_WITH_TIMEOUT(!accepts(kClientProxyPort),
                              "127.0.0.1:10808 is already taken by another program", 10000);

    ServiceOptions options;
    options.port = 0;
    options.memory = true;
    options.lineBasePort = 0;
    options.corePath = m_launcher;
    m_service = std::make_unique<DemoService>(options);
    QString error;
    QVERIFY2(m_service->open(&error), qPrintable(error));
    QVERIFY2(m_service->listen(&error) != 0, qPrintable(error));
    QVERIFY2(m_service->startLineCore(&error), qPrintable(error));
    const QList<CoreConfigBuilder::LineEndpoint> lines = m_service->api().activeLines();
    QCOMPARE(lines.size(), 5);
    // An open port is the sign that a line is ready; without this wait a row could fail on a line
    // still starting.
    for (const CoreConfigBuilder::LineEndpoint &line : lines)
        QTRY_VERIFY_WITH_TIMEOUT(accepts(line.port), 15000);

    m_target.route(u"/probe"_s,
                   [] { return QHttpServerResponse("text/plain"_ba, "reached the test server"_ba); });
    m_targetPort = m_target.listen(QHostAddress::LocalHost, 0);
    QVERIFY(m_targetPort != 0);

    m_http = std::make_unique<DemoHttp>(u"http://127.0.0.1:%1"_s.arg(m_service->port()));
    m_token = m_http->login(DemoDatabase::kDemoUserEmail, DemoDatabase::kDemoUserPassword);
    QVERIFY(!m_token.isEmpty());
}

void TestDemoProxy::cleanupTestCase() {
    // The HTTP client goes before the service it talks to.
    m_http.reset();
    m_service.reset();
}

void TestDemoProxy::requestReachesTheServerThroughTheClientCore_data() {
    QTest::addColumn<int>("lineId");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("route"); // the outbound the client core reports for the request
    QTest::newRow("smart: loopback goes direct") << 1 << 1 << u"[direct]"_s;
    QTest::newRow("global: everything through the line") << 4 << 2 << u"[proxy]"_s;
}

void TestDemoProxy::requestReachesTheServerThroughTheClientCore() {
    QFETCH(int, lineId);
    QFETCH(int, mode);
    QFETCH(QString, route);

    const QJsonObject reply = m_http->get(u"/ssr-line/v2rayConfig/%1/%2"_s.arg(lineId).arg(mode), m_token);
    QCOMPARE(reply.value(u"statusCode"_s).toInt(), 200);
    // Declared before the process, so the folder is removed only after the core has stopped.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile config(dir.filePath(u"system_proxy.json"_s));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(reply.value(u"data"_s).toString().toUtf8());
    // Closing flushes the text to disk before the core reads it.
    config.close();

    QProcess core;
    core.setProcessChannelMode(QProcess::MergedChannels);
    core.start(m_launcher, {u"run"_s, u"-config"_s, config.fileName()});
    QVERIFY(core.waitForStarted());
    // A failed check returns from the function at once; the guard still stops the core then, and
    // the next row finds the port free.
    const auto stopCore = qScopeGuard([&core] {
        core.terminate();
        if (!core.waitForFinished(5000)) {
            core.kill();
            core.waitForFinished();
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(accepts(kClientProxyPort), 15000);

    QNetworkAccessManager manager;
    // Set explicitly, so the request enters the client core whatever proxy the system has.
    manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, kClientProxyPort));
    QNetworkReply *answer =
        manager.get(QNetworkRequest(QUrl(u"http://127.0.0.1:%1/probe"_s.arg(m_targetPort))));
    QSignalSpy finished(answer, &QNetworkReply::finished);
    QVERIFY(finished.wait(20000));
    QCOMPARE(answer->error(), QNetworkReply::NoError);
    QCOMPARE(answer->readAll(), "reached the test server"_ba);
    answer->deleteLater();

    QString log;
    // Each retry reads only new output, so it is appended: a line split over two reads, "/probe
    // [dir" and "ect]", is still found.
    QTRY_VERIFY_WITH_TIMEOUT((log += QString::fromUtf8(core.readAll())).contains(u"/probe "_s + route), 5000);
}

QTEST_GUILESS_MAIN(TestDemoProxy)
#include "tst_demoproxy.moc"
