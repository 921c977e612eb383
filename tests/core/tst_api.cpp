/*
 * Checks how a start-up pass over candidate hosts settles the base URL, using real sockets on the
 * loopback address. Each test puts its own candidates into the static state of Api, starts the
 * pass with initBaseUrl() and lets the event loop run until the URL, the log lines or the
 * callbacks match. The probe underneath is also tested alone, against a port that listens, one
 * that refuses, a name that does not resolve and a handshake that hangs. Because that state
 * outlives a test, init() resets it before each one.
 */
#include "core/api/Api.h"
#include "core/api/HttpUtils.h"
#include "core/store/SecureStore.h"

#include "LogCapture.h"
#include "TestHttpServer.h"
#include "TestPorts.h"

#include <QTcpServer>
#include <QtTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
// A listener whose accept queue is full: the kernel drops further handshakes, so a connect attempt hangs
// until the caller gives up, as with a host that drops packets. (Linux does so for a queue of one, and so
// does Wine, whose sockets are Linux's.)
class SilentListener {
public:
    SilentListener() {
        m_server.setListenBacklogSize(0);
        m_server.listen(QHostAddress::LocalHost, 0);
        // Connections that do complete stay in the kernel's queue, since Qt no longer accepts
        // them; accepting would free places and let a later probe through.
        m_server.pauseAccepting();
        // These connections take up the queue before the tested code tries its own. They are
        // children of m_fillers, so they stay open as long as this object lives.
        for (int i = 0; i < 3; ++i) {
            auto *filler = new QTcpSocket(&m_fillers);
            filler->connectToHost(QHostAddress::LocalHost, m_server.serverPort());
        }
        // connectToHost() only starts a connection; the event loop has to run for the fillers to
        // reach the queue.
        QTest::qWait(200);
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
    QObject m_fillers;
};

// Turns the callback into a return value by running the event loop until it fires. Without an
// answer within 10 s the result is nullopt, which equals neither true nor false, so a probe that
// never reports fails the comparison in either case.
std::optional<bool> probe(const QString &host, int port) {
    QObject context;
    std::optional<bool> result;
    HttpUtils::isIPAndPortReachable(host, port, &context, [&](bool reachable) { result = reachable; });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, 10'000);
    return result;
}

QString baseOf(quint16 port) {
    return u"http://127.0.0.1:%1/ssr"_s.arg(port);
}
} // namespace

// The start-up choice of the API host, against listeners on this machine.
class TstApi : public QObject {
    Q_OBJECT
private slots:
    // A chosen host, stored values and a shortened probe timeout would otherwise carry over from
    // one test to the next.
    void init() {
        Api::resetForTests();
        SecureStore::useMemoryBackendForTests();
        HttpUtils::setProbeTimeoutForTests(HttpUtils::kProbeTimeoutMs);
    }
    void cleanupTestCase() { Api::resetForTests(); }

    void buildListHasFourCandidatesOnTheApiPort() {
        const QList<ApiModal> candidates = Api::apiList();
        QCOMPARE(candidates.size(), 4);
        for (const ApiModal &candidate : candidates) {
            QVERIFY(!candidate.host.isEmpty());
            QCOMPARE(candidate.port, 18199);
        }
    }

    void reachability_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("listening") << u"listening"_s << true;
        QTest::newRow("refused") << u"refused"_s << false;
        QTest::newRow("name does not resolve") << u"unresolvable"_s << false;
        QTest::newRow("handshake never completes") << u"silent"_s << false;
    }
    void reachability() {
        QFETCH(QString, kind);
        QFETCH(bool, reachable);
        // Shortened so that the silent row ends soon; the elapsed time checked below is measured
        // against this value.
        HttpUtils::setProbeTimeoutForTests(400);
        TestHttpServer server;
        std::unique_ptr<SilentListener> silent;
        QString host = u"127.0.0.1"_s;
        int port = server.port();
        if (kind == u"refused") {
            port = closedPort();
        } else if (kind == u"unresolvable") {
            host = u"norvel-no-such-host.invalid"_s;
        } else if (kind == u"silent") {
            // Built for this row only, because its constructor waits 200 ms.
            silent = std::make_unique<SilentListener>();
            port = silent->port();
        }
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(probe(host, port), std::optional<bool>(reachable));
        // A hanging handshake must end by the 400 ms timeout and not by an early error; the 50 ms
        // below that leave room for timer inaccuracy.
        if (kind == u"silent")
            QVERIFY(clock.elapsed() >= 350);
        // The probe only connects: even in the listening row the server sees no HTTP request.
        QVERIFY(server.requests().isEmpty());
    }

    void firstCandidateAccepts() {
        TestHttpServer first;
        TestHttpServer second;
        Api::setApiListForTests({{u"127.0.0.1"_s, first.port()}, {u"127.0.0.1"_s, second.port()}});
        LogCapture capture;
        Api::initBaseUrl();
        QTRY_COMPARE(Api::baseUrl(), baseOf(first.port()));
        // The line carries the new base URL, and the log is expected to hold it three times per
        // candidate.
        const QString line = u">>>>>>>>请求地址【127.0.0.1】验证通过："_s + baseOf(first.port());
        // The URL may match before all is logged. The wait also gives a line about the second
        // candidate time to appear, which would break the exact comparison.
        QTest::qWait(100);
        QCOMPARE(capture.lines, (QStringList{line, line, line}));
    }

    void firstRefusesSecondAccepts() {
        TestHttpServer second;
        const QString start = Api::baseUrl();
        // The two candidates differ in host name, so the log lines show which one each result
        // belongs to.
        Api::setApiListForTests({{u"localhost"_s, closedPort()}, {u"127.0.0.1"_s, second.port()}});
        LogCapture capture;
        Api::initBaseUrl();
        QTRY_COMPARE(Api::baseUrl(), baseOf(second.port()));
        QTest::qWait(100);
        // A failed candidate is logged with the base URL still in force, here the start value, not
        // with the URL that was tried.
        const QString failed = u"×××××××××请求地址【localhost】验证不通过："_s + start;
        const QString passed = u">>>>>>>>请求地址【127.0.0.1】验证通过："_s + baseOf(second.port());
        QCOMPARE(capture.lines, (QStringList{failed, failed, failed, passed, passed, passed}));
    }

    void noneReachableLeavesStartValue() {
        const QString start = Api::baseUrl();
        Api::setApiListForTests({{u"127.0.0.1"_s, closedPort()}, {u"norvel-no-such-host.invalid"_s, 18199}});
        HttpUtils::setProbeTimeoutForTests(400);
        LogCapture capture;
        Api::initBaseUrl();
        // Two candidates with three lines each make six. The URL cannot serve as the signal here,
        // as it is expected not to change.
        QTRY_COMPARE(capture.lines.size(), 6);
        // Longer than the 400 ms probe timeout, so a further round of probes would have time to
        // add lines.
        QTest::qWait(500);
        QCOMPARE(capture.lines.size(), 6);
        QCOMPARE(Api::baseUrl(), start);
    }

    // Whoever waits for the probe hears its end once: a host chosen, or none answering; one who asks
    // after the end hears it on a later turn; a waiter that is gone hears nothing.
    void whenProbedTellsTheEnd_data() {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("chosen") << true;
        QTest::newRow("none answered") << false;
    }
    void whenProbedTellsTheEnd() {
        QFETCH(bool, reachable);
        TestHttpServer server;
        Api::setApiListForTests({{u"127.0.0.1"_s, reachable ? server.port() : closedPort()}});
        QObject context;
        QList<bool> before;
        Api::whenProbed(&context, [&before](bool chosen) { before << chosen; });
        auto gone = std::make_unique<QObject>();
        bool goneHeard = false;
        Api::whenProbed(gone.get(), [&goneHeard](bool) { goneHeard = true; });
        // The context dies after registering but before the probe starts, so its callback must be
        // dropped when the end is announced.
        gone.reset();
        QTest::qWait(50);
        QVERIFY(before.isEmpty()); // the probe has not started
        Api::initBaseUrl();
        QTRY_COMPARE(before, QList<bool>{reachable});
        QList<bool> after;
        Api::whenProbed(&context, [&after](bool chosen) { after << chosen; });
        // Checked before the event loop runs again: even with the result already known, the
        // callback must not run inside whenProbed().
        QVERIFY(after.isEmpty());
        QTRY_COMPARE(after, QList<bool>{reachable});
        QTest::qWait(50);
        // Time has passed since the end and another waiter has been served, yet the first one must
        // not be called again.
        QCOMPARE(before.size(), 1);
        QVERIFY(!goneHeard);
    }

    void chosenAtMostOnce() {
        TestHttpServer first;
        TestHttpServer second;
        Api::setApiListForTests({{u"127.0.0.1"_s, first.port()}});
        Api::initBaseUrl();
        QTRY_COMPARE(Api::baseUrl(), baseOf(first.port()));
        // The new list holds only the second server, so a repeated choice would have to show up as
        // a changed URL.
        Api::setApiListForTests({{u"127.0.0.1"_s, second.port()}});
        Api::initBaseUrl();
        QTest::qWait(200);
        QCOMPARE(Api::baseUrl(), baseOf(first.port()));
    }

    // A request sent while the probe still runs goes to the start value; once a host is chosen, the next
    // request goes there.
    void requestsBeforeAndAfterTheChoice() {
        TestHttpServer start;
        TestHttpServer chosen;
        // As first candidate it holds the choice back until its probe times out after 500 ms,
        // which leaves time for the first request to go to the start value.
        SilentListener slow;
        Api::setBaseUrlForTests(start.baseUrl());
        Api::setApiListForTests({{u"127.0.0.1"_s, slow.port()}, {u"127.0.0.1"_s, chosen.port()}});
        HttpUtils::setProbeTimeoutForTests(500);
        Api::initBaseUrl();

        QObject context;
        int answers = 0;
        HttpUtils::instance().get(u"/before"_s, &context, [&](const BaseResponse &) { ++answers; });
        QTRY_COMPARE(answers, 1);
        // The silent candidate has to time out before the second one is chosen; only then is the
        // next request sent.
        QTRY_COMPARE(Api::baseUrl(), baseOf(chosen.port()));
        HttpUtils::instance().get(u"/after"_s, &context, [&](const BaseResponse &) { ++answers; });
        QTRY_COMPARE(answers, 2);

        // One request on each server shows that the first was neither repeated nor moved to the
        // chosen host.
        QCOMPARE(start.requests().size(), 1);
        QCOMPARE(start.requests().at(0).target, QByteArray("/ssr/before"));
        QCOMPARE(chosen.requests().size(), 1);
        QCOMPARE(chosen.requests().at(0).target, QByteArray("/ssr/after"));
    }
};

QTEST_GUILESS_MAIN(TstApi)
#include "tst_api.moc"
