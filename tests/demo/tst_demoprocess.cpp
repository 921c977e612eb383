/*
 * Starts the demo service as a child process for each test and watches it from outside, through
 * its standard output and over HTTP. QtTest calls init before every test function, and init learns
 * the port from the first printed line. The tests then call waitForLine, which adds new output to
 * one buffer and moves an offset past what it matched. cleanup ends a service that is still
 * running.
 */
#include "DemoHttp.h"

#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QtTest>

using namespace Qt::StringLiterals;

// The service as scripts/demo runs it: its console, the sign-up code it prints, and a clean stop on SIGTERM
// that takes the line core with it.
class TestDemoProcess : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void signUpWithTheCodeOnTheConsole();
    void terminationEndsTheLineCore();

private:
    // Reads the console until a line matches; returns its first capture.
    QString waitForLine(const QRegularExpression &pattern);

    QProcess m_service;
    QString m_console;
    // Offset into m_console where the next search starts. Text before a match is passed over too,
    // so waits must follow the order in which the service prints.
    qsizetype m_consumed = 0;
    quint16 m_port = 0;
};

void TestDemoProcess::init() {
    const QString binary =
        qEnvironmentVariable("NORVEL_BINARY_DIR") + u"/tools/demo-service/norvel-demo-service"_s;
    const QString launcher = qEnvironmentVariable("NORVEL_SOURCE_DIR") + u"/xray-core/xray"_s;
    QVERIFY2(QFileInfo(launcher).isExecutable(), "xray-core/xray is missing: run scripts/setup");
    m_console.clear();
    m_consumed = 0;
    m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_service.start(
        binary, {u"--memory"_s, u"--port"_s, u"0"_s, u"--line-base-port"_s, u"0"_s, u"--core"_s, launcher});
    QVERIFY2(m_service.waitForStarted(), qPrintable(binary));
    QVERIFY(m_service.waitForReadyRead(20000));
    m_console += QString::fromUtf8(m_service.readAll());
    // The first line is for machines: scripts and tests learn the port from it.
    static const QRegularExpression first(u"^listening 127\\.0\\.0\\.1:(\\d+)\\n"_s);
    const QRegularExpressionMatch match = first.match(m_console);
    QVERIFY2(match.hasMatch(), qPrintable(m_console));
    m_port = quint16(match.captured(1).toUInt());
}

void TestDemoProcess::cleanup() {
    // The termination test ends its service itself. Otherwise the wait matters, since the same
    // QProcess cannot start again while it is running.
    if (m_service.state() != QProcess::NotRunning) {
        m_service.kill();
        m_service.waitForFinished();
    }
}

QString TestDemoProcess::waitForLine(const QRegularExpression &pattern) {
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        m_console += QString::fromUtf8(m_service.readAll());
        const QRegularExpressionMatch match = pattern.match(m_console, m_consumed);
        if (match.hasMatch()) {
            // capturedEnd counts from the start of the buffer, so it replaces the offset: a match
            // at 120 of length 30 gives 150.
            m_consumed = match.capturedEnd();
            return match.captured(1);
        }
        m_service.waitForReadyRead(200);
    }
    qWarning().noquote() << m_console;
    return {};
}

void TestDemoProcess::signUpWithTheCodeOnTheConsole() {
    // The demo accounts are on the console, so that a person can log in.
    QVERIFY(!waitForLine(QRegularExpression(u"demo user: +(\\S+@\\S+) +password \\S+"_s)).isEmpty());

    DemoHttp http(u"http://127.0.0.1:%1"_s.arg(m_port));
    QCOMPARE(http.get(u"/ssr-user/registerEmail/tester%40example.com"_s).value(u"statusCode"_s).toInt(), 200);
    const QString code = waitForLine(QRegularExpression(u"sign-up code for tester@example.com: (\\d{6})"_s));
    QVERIFY(!code.isEmpty());

    // The code stays a string, so a leading zero as in "012345" is kept.
    const QJsonObject body{{u"email"_s, u"tester@example.com"_s},
                           {u"passWord"_s, u"secret99"_s},
                           {u"deviceId"_s, QJsonValue::Null},
                           {u"randomCode"_s, code}};
    const QJsonObject registered = http.post(u"/ssr-user/register"_s, QJsonDocument(body).toJson());
    QCOMPARE(registered.value(u"statusCode"_s).toInt(), 200);
    const QByteArray token = registered.value(u"data"_s).toString().toLatin1();
    QCOMPARE(http.get(u"/ssr-invite/myUrl"_s, token).value(u"statusCode"_s).toInt(), 200);

    // Takes in output that came after the sign-up code, so that the checks below also cover the
    // registration.
    m_console += QString::fromUtf8(m_service.readAll());
    QVERIFY2(!m_console.contains(QString::fromLatin1(token)), "the token must not reach the console");
    QVERIFY2(!m_console.contains(u"secret99"_s), "a password must not reach the console");
}

void TestDemoProcess::terminationEndsTheLineCore() {
    const QString ports =
        waitForLine(QRegularExpression(u"line core started on 127\\.0\\.0\\.1 ports ([0-9, ]+)\\n"_s));
    QVERIFY(!ports.isEmpty());
    // "40001, 40002" gives 40001; one port is enough to watch the core.
    const quint16 firstLine = quint16(ports.section(u',', 0, 0).trimmed().toUInt());
    const auto accepts = [firstLine] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, firstLine);
        return socket.waitForConnected(500);
    };
    QTRY_VERIFY_WITH_TIMEOUT(accepts(), 15000);

    m_service.terminate();
    QVERIFY(m_service.waitForFinished(10000));
    // A service killed by the signal itself would report CrashExit, so this shows that it handled
    // SIGTERM.
    QCOMPARE(m_service.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_service.exitCode(), 0);
    // The test has no handle on the line core; its port no longer accepting is the sign that it
    // ended.
    QTRY_VERIFY_WITH_TIMEOUT(!accepts(), 5000);
}

QTEST_GUILESS_MAIN(TestDemoProcess)
#include "tst_demoprocess.moc"
