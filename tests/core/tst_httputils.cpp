/*
 * Runs the HttpUtils singleton against local TestHttpServer instances and checks both sides of a
 * call: the requests the server recorded and the BaseResponse handed to the callback. A test first
 * points Api at its server, then issues a request through get() or call(), which turn the event
 * loop until the answer is in. The store, the timeouts, the base address and the client itself are
 * shared by the whole process, so init() and cleanup() run around each test to keep one from
 * affecting the next. Tests that cancel calls or drop the context talk to HttpUtils directly,
 * because the waiting helpers would return too late for that.
 */
#include "core/api/Api.h"
#include "core/api/HttpUtils.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"

#include "FakeUserFeedback.h"
#include "HttpCallsSettled.h"
#include "LogCapture.h"
#include "TestHttpServer.h"

#include "TestPorts.h"
#include <QJsonDocument>

#include <QtTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
// Runs one call and waits for its answer.
std::optional<BaseResponse> call(const std::function<void(QObject *, HttpUtils::Callback)> &start,
                                 int timeoutMs = 10'000) {
    // The callback writes to a local variable. If the wait times out, this context dies with the
    // function, and the client then drops the late answer instead of calling into a dead stack
    // frame.
    QObject context;
    std::optional<BaseResponse> result;
    start(&context, [&](const BaseResponse &response) { result = response; });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, timeoutMs);
    // Empty when no answer came within timeoutMs, so callers check it with QVERIFY before
    // dereferencing.
    return result;
}

std::optional<BaseResponse> get(const ApiPath &path, int timeoutMs = 10'000) {
    return call(
        [&](QObject *context, HttpUtils::Callback cb) { HttpUtils::instance().get(path, context, cb); },
        timeoutMs);
}

// Keeps the recorded order, spelling and duplicates of the names, which a map would lose; the
// header order test depends on that.
QList<QByteArray> headerNames(const TestHttpServer::Request &request) {
    QList<QByteArray> names;
    for (const auto &entry : request.headers)
        names << entry.first;
    return names;
}
} // namespace

// The HTTP client against a local server: what goes on the wire, and that every outcome, reply or failure,
// arrives as one envelope with the overlay dismissed.
class TstHttpUtils : public QObject {
    Q_OBJECT
private:
    // Created anew for each test, so dismissCount covers only the calls of that test.
    std::unique_ptr<FakeUserFeedback> m_feedback;

private slots:
    void init() {
        SecureStore::useMemoryBackendForTests();
        // serverNeverAnswers() shortens the limits to 300 and cleanup() does not restore them;
        // without this reset the tests after it would inherit the short limits.
        HttpUtils::setTimeoutsForTests({});
        m_feedback = std::make_unique<FakeUserFeedback>();
    }
    void cleanup() {
        // Must come before the fake is destroyed: a call that is still finishing dismisses the
        // overlay, and the fake has to be there to receive it.
        HttpCallsSettled::settle();
        m_feedback.reset();
        Api::resetForTests();
    }

    // Each row pairs an HTTP status with a body so that the source of the expected code is
    // visible: a 500 whose body says 200 is a success, a 200 whose body says 403 is a failure.
    void repliesOfAnyHttpStatus_data() {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("statusCode");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QJsonValue>("data");
        QTest::newRow("500 carrying success") << 500 << QByteArray(R"({"statusCode":200,"data":"T"})") << 200
                                              << QString() << QJsonValue(u"T"_s);
        QTest::newRow("200 carrying 403") << 200 << QByteArray(R"({"statusCode":403,"statusText":"拒绝"})")
                                          << 403 << u"拒绝"_s << QJsonValue(QString());
        QTest::newRow("401 carrying 401") << 401 << QByteArray(R"({"statusCode":401,"statusText":"过期"})")
                                          << 401 << u"过期"_s << QJsonValue(QString());
        // The body has no statusCode, so the expected 500 is the fallback for a missing code and
        // has nothing to do with the HTTP 400. The statusText is still taken from the body.
        QTest::newRow("400 carrying 500")
            << 400 << QByteArray(R"({"statusText":"坏"})") << 500 << u"坏"_s << QJsonValue(QString());
        // HTML does not parse as JSON, so the answer is the -1 failure with the fixed text; the
        // 404 does not show through.
        QTest::newRow("404 with html")
            << 404 << QByteArray("<html>Not Found</html>") << -1 << u"未知错误"_s << QJsonValue(QString());
    }
    void repliesOfAnyHttpStatus() {
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, body);
        QFETCH(int, statusCode);
        QFETCH(QString, statusText);
        QFETCH(QJsonValue, data);
        TestHttpServer server(
            [&](const TestHttpServer::Request &) { return TestHttpServer::json(body, httpStatus); });
        Api::setBaseUrlForTests(server.baseUrl());

        const auto response = get(u"/x"_s);
        QVERIFY(response);
        QCOMPARE(response->statusCode, statusCode);
        QCOMPARE(response->statusText, statusText);
        QCOMPARE(response->data, data);
        // One call dismisses the overlay exactly once, whether it succeeded or failed.
        QCOMPARE(m_feedback->dismissCount, 1);
    }

    // Sends three requests, before a token is stored, while it is stored and after its removal, to
    // show that the token is looked up for each request and not remembered by the client.
    void headersInOrderWithAndWithoutToken() {
        TestHttpServer server;
        Api::setBaseUrlForTests(server.baseUrl());
        LogCapture capture;

        QVERIFY(get(u"/a"_s));
        const QString token = u"tok-Secret-4711"_s;
        // The write is not awaited. The request below still carries the token because the store
        // completes operations in the order they were issued.
        SecureStore::instance().write(StoreKeys::kUserToken, token);
        SecureStore::instance().write(StoreKeys::kPassword, u"pw-Secret-0815"_s);
        QVERIFY(get(u"/b"_s));
        SecureStore::instance().remove(StoreKeys::kUserToken);
        QVERIFY(get(u"/c"_s));

        QCOMPARE(server.requests().size(), 3);
        const QList<QByteArray> client{"version", "client", "os", "fromClient"};
        // The position matters as well as the presence: the token goes between "os" and
        // "fromClient", not at the end.
        const QList<QByteArray> withToken{"version", "client", "os", "token", "fromClient"};
        // Drops headers added by the network library, such as Host, and keeps the wanted ones in
        // order. The token is matched in any letter case, so a "Token" sent by mistake would still
        // show up and break the comparison.
        auto ours = [](const TestHttpServer::Request &request, const QList<QByteArray> &wanted) {
            QList<QByteArray> seen;
            for (const QByteArray &name : headerNames(request))
                if (wanted.contains(name) || name.compare("token", Qt::CaseInsensitive) == 0)
                    seen << name;
            return seen;
        };
        QCOMPARE(ours(server.requests().at(0), withToken), client);
        QCOMPARE(ours(server.requests().at(1), withToken), withToken);
        QCOMPARE(server.requests().at(1).header("token"), token.toUtf8());
        QCOMPARE(server.requests().at(1).header("version"), QByteArray("1.1.2"));
        QCOMPARE(server.requests().at(1).header("client"), QByteArray("windows"));
        QCOMPARE(ours(server.requests().at(2), withToken), client);

        // Without this check the two below would also pass if nothing had been captured at all.
        QVERIFY(!capture.lines.isEmpty());
        QVERIFY(!capture.anyContains(token));
        QVERIFY(!capture.anyContains(u"pw-Secret-0815"_s));
    }

    // CR LF inside a header value would end the header and start a second one. The request is
    // still expected to go out, but with the token header left out entirely rather than shortened
    // to "abc".
    void tokenWithLineBreakIsNotSent() {
        TestHttpServer server;
        Api::setBaseUrlForTests(server.baseUrl());
        SecureStore::instance().write(StoreKeys::kUserToken, u"abc\r\nX-Injected: 1"_s);
        QVERIFY(get(u"/a"_s));
        QCOMPARE(server.requests().size(), 1);
        QVERIFY(!server.requests().at(0).hasHeader("X-Injected"));
        QVERIFY(!server.requests().at(0).hasHeader("token"));
    }

    void postSendsJsonBody() {
        TestHttpServer server;
        Api::setBaseUrlForTests(server.baseUrl());
        // The entry without a value must arrive as "code": null; leaving the key out would fail
        // the comparison below.
        const QMap<QString, std::optional<QString>> body{{u"email"_s, u"a@b.c"_s}, {u"code"_s, std::nullopt}};
        const auto response = call([&](QObject *context, HttpUtils::Callback cb) {
            HttpUtils::instance().post(u"/ssr-user/login"_s, body, context, cb);
        });
        QVERIFY(response);
        QCOMPARE(response->statusCode, 200);
        const TestHttpServer::Request &request = server.requests().at(0);
        QCOMPARE(request.method, QByteArray("POST"));
        // The path given to post() starts at "/ssr-user"; the leading "/ssr" comes from the base
        // address.
        QCOMPARE(request.target, QByteArray("/ssr/ssr-user/login"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        // Compares parsed objects, so key order and white space in the body do not matter.
        QCOMPARE(QJsonDocument::fromJson(request.body).object(),
                 (QJsonObject{{u"email"_s, u"a@b.c"_s}, {u"code"_s, QJsonValue::Null}}));
    }

    // Checks the address computation alone. Nothing is sent, so the host "h" need not exist.
    void addressJoining_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // Runs of slashes shrink to one within the path, also where base and path meet, while the
        // two slashes after "http:" stay.
        QTest::newRow("doubled slashes") << u"//a//b"_s << u"http://h:18199/ssr/a/b"_s;
        QTest::newRow("config path") << u"//ssr-line/v2rayConfig/7/1"_s
                                     << u"http://h:18199/ssr/ssr-line/v2rayConfig/7/1"_s;
        // "." disappears and ".." takes the segment before it along: /a/./b/../c loses "b" and
        // becomes /a/c.
        QTest::newRow("dot segments") << u"/a/./b/../c"_s << u"http://h:18199/ssr/a/c"_s;
        // The closing ".." removes "b" but leaves the slash after "a", so the result ends in "/a/"
        // and not in "/a".
        QTest::newRow("trailing dot dot") << u"/a/b/.."_s << u"http://h:18199/ssr/a/"_s;
        QTest::newRow("plain") << u"/app/version"_s << u"http://h:18199/ssr/app/version"_s;
    }
    void addressJoining() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        Api::setBaseUrlForTests(u"http://h:18199/ssr"_s);
        QCOMPARE(HttpUtils::requestUrl(path).toString(), expected);
    }

    // A value passed to ApiPath::arg() must reach the server as exactly one path segment, whatever
    // it contains. Characters with a meaning in an address are percent-encoded: "a/b" becomes
    // "a%2Fb".
    void pathParameterStaysOneSegment_data() {
        QTest::addColumn<QString>("param");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("e-mail") << u"a.b+c@x.com"_s
                                << QByteArray("/ssr/ssr-user/registerEmail/a.b%2Bc%40x.com");
        QTest::newRow("slash") << u"a/b"_s << QByteArray("/ssr/ssr-user/registerEmail/a%2Fb");
        QTest::newRow("query") << u"x?y"_s << QByteArray("/ssr/ssr-user/registerEmail/x%3Fy");
        QTest::newRow("fragment") << u"x#y"_s << QByteArray("/ssr/ssr-user/registerEmail/x%23y");
        // The percent sign is itself encoded as %25, so one decoding gives back the text "%2e%2e"
        // and not "..".
        QTest::newRow("encoded dots") << u"%2e%2e"_s << QByteArray("/ssr/ssr-user/registerEmail/%252e%252e");
        // The dots stay as they are. With the slashes encoded there is no ".." segment left that
        // address joining could resolve.
        QTest::newRow("climbing") << u"../../admin"_s
                                  << QByteArray("/ssr/ssr-user/registerEmail/..%2F..%2Fadmin");
        // Only "." and ".." have a special meaning as segments, so three dots are an ordinary
        // value.
        QTest::newRow("three dots") << u"..."_s << QByteArray("/ssr/ssr-user/registerEmail/...");
    }
    void pathParameterStaysOneSegment() {
        QFETCH(QString, param);
        QFETCH(QByteArray, target);
        TestHttpServer server;
        Api::setBaseUrlForTests(server.baseUrl());
        QVERIFY(get(ApiPath(u"/ssr-user/registerEmail"_s).arg(param)));
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().at(0).target, target);
        // Encoded slashes read %2F, so the last real slash marks the start of the parameter.
        // Decoding what follows must give the input back, for example "x%3Fy" gives "x?y".
        const QByteArray last = target.mid(target.lastIndexOf('/') + 1);
        QCOMPARE(QUrl::fromPercentEncoding(last), param);
    }

    // Encoding cannot rescue these values: dots are unreserved characters, and an empty value has
    // nothing to encode. As segments they would vanish or climb, so the call fails before anything
    // is sent.
    void invalidParameterSendsNothing_data() {
        QTest::addColumn<QString>("param");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << u"."_s;
        QTest::newRow("dot dot") << u".."_s;
    }
    void invalidParameterSendsNothing() {
        QFETCH(QString, param);
        TestHttpServer server;
        Api::setBaseUrlForTests(server.baseUrl());
        // The bad value is followed by a good one, which shows that a later arg() does not make
        // the path valid again.
        const auto response = get(ApiPath(u"/ssr-user/findByEmail"_s).arg(param).arg(u"1"_s));
        QVERIFY(response);
        QCOMPARE(response->statusCode, -1);
        QCOMPARE(response->statusText, u"未知错误"_s);
        QCOMPARE(m_feedback->dismissCount, 1);
        // Gives a request sent by mistake time to arrive; checking at once could pass too early.
        QTest::qWait(50);
        QVERIFY(server.requests().isEmpty());
    }

    // A refused connection is reported with the general text and not the time-out text. The
    // callback still runs and the overlay is still dismissed.
    void nothingListening() {
        Api::setBaseUrlForTests(u"http://127.0.0.1:%1/ssr"_s.arg(closedPort()));
        LogCapture capture;
        const auto response = get(u"/x"_s);
        QVERIFY(response);
        QCOMPARE(response->statusCode, -1);
        QCOMPARE(response->statusText, u"未知错误"_s);
        QCOMPARE(response->data, QJsonValue(QString()));
        // value(0) yields an empty string if nothing was logged, so the check fails cleanly where
        // at(0) would be out of range.
        QVERIFY(capture.lines.value(0).startsWith(u"请求异常："_s));
        QCOMPARE(m_feedback->dismissCount, 1);
    }

    void serverNeverAnswers() {
        TestHttpServer server([](const TestHttpServer::Request &) {
            // The final true makes the server hold the request open without replying; the redirect
            // replies further down pass false.
            return TestHttpServer::Reply{200, {}, {}, true};
        });
        Api::setBaseUrlForTests(server.baseUrl());
        HttpUtils::setTimeoutsForTests({300, 300, 300});
        LogCapture capture;
        QElapsedTimer clock;
        clock.start();
        const auto response = get(u"/x"_s);
        QVERIFY(response);
        QCOMPARE(response->statusCode, -1);
        QCOMPARE(response->statusText, u"连接服务器超时"_s);
        // Shows that the failure came from waiting and not from an immediate error. The bound lies
        // 50 ms below the limit of 300 to allow for timer rounding.
        QVERIFY(clock.elapsed() >= 250);
        QVERIFY(capture.lines.value(0).startsWith(u"请求异常："_s));
        QCOMPARE(m_feedback->dismissCount, 1);
    }

    void cancelledCall() {
        TestHttpServer server([](const TestHttpServer::Request &) {
            return TestHttpServer::Reply{200, {}, {}, true};
        });
        Api::setBaseUrlForTests(server.baseUrl());
        QObject context;
        std::optional<BaseResponse> result;
        // Issued directly because get() of this test would block until the answer and leave no
        // moment to cancel.
        HttpUtils::instance().get(u"/x"_s, &context,
                                  [&](const BaseResponse &response) { result = response; });
        // Waits until the request has reached the server, so that cancelAll() hits a call that is
        // really under way. The next test covers calls that have not got that far.
        QTRY_COMPARE(server.requests().size(), 1);
        HttpUtils::instance().cancelAll();
        QTRY_VERIFY(result);
        QCOMPARE(result->statusCode, -1);
        QCOMPARE(result->statusText, u"连接被取消"_s);
    }

    // Calls issued in the same turn are still waiting for the token read when cancelAll() runs.
    void cancelReachesCallsNotYetSent() {
        TestHttpServer server;
        Api::setBaseUrlForTests(server.baseUrl());
        QObject context;
        QList<BaseResponse> results;
        HttpUtils::instance().get(u"/a"_s, &context, [&](const BaseResponse &r) { results << r; });
        HttpUtils::instance().post(u"/b"_s, {}, &context, [&](const BaseResponse &r) { results << r; });
        HttpUtils::instance().cancelAll();
        // The cancelled calls still answer, and each callback runs once; cancelling does not mean
        // silence.
        QTRY_COMPARE(results.size(), 2);
        for (const BaseResponse &result : std::as_const(results)) {
            QCOMPARE(result.statusCode, -1);
            QCOMPARE(result.statusText, u"连接被取消"_s);
        }
        // Each of the two calls dismisses the overlay for itself, so a counting overlay would come
        // out even.
        QCOMPARE(m_feedback->dismissCount, 2);
        QCOMPARE(HttpUtils::instance().callsInFlight(), 0);
        QTest::qWait(50);
        QCOMPARE(server.requests().size(), 0);

        // Calls issued after the cancel go out as usual.
        const auto later = get(u"/c"_s);
        QVERIFY(later);
        QCOMPARE(later->statusCode, 200);
    }

    // Pins the limit from both sides: the fifth redirect is still followed, the sixth ends the
    // call as a failure.
    void redirects_data() {
        QTest::addColumn<int>("hops");
        QTest::addColumn<int>("statusCode");
        QTest::newRow("five are followed") << 5 << 200;
        QTest::newRow("six are too many") << 6 << -1;
    }
    void redirects() {
        QFETCH(int, hops);
        QFETCH(int, statusCode);
        TestHttpServer server;
        // Set after construction because the handler needs the server's own address for the
        // Location header.
        server.setHandler([&](const TestHttpServer::Request &request) {
            const int hop = request.target.mid(request.target.lastIndexOf('/') + 1).toInt();
            // With hops = 5, requests 0 to 4 are redirected and /hop/5 gives the final answer.
            // With hops = 6, /hop/5 sends a sixth redirect, which the client does not follow.
            if (hop >= hops)
                return TestHttpServer::json(R"({"statusCode":200,"data":"end"})");
            TestHttpServer::Reply reply{302, {}, {}, false};
            reply.headers.append(
                {"Location", server.baseUrl().toUtf8() + "/hop/" + QByteArray::number(hop + 1)});
            return reply;
        });
        Api::setBaseUrlForTests(server.baseUrl());
        const auto response = get(u"/hop/0"_s);
        QVERIFY(response);
        QCOMPARE(response->statusCode, statusCode);
        if (statusCode == -1)
            QCOMPARE(response->statusText, u"未知错误"_s);
    }

    // The token and a login body stay with the server the client chose: a redirect elsewhere fails like
    // any transport error and nothing reaches the other server.
    void redirectToAnotherOriginIsRefused_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("post");
        QTest::addColumn<QString>("target"); // "port" = same host, other port; "host" = localhost
        QTest::newRow("302 to another port") << 302 << false << u"port"_s;
        // Unlike 302, the codes 307 and 308 tell a client to repeat the same method and body, so
        // following them would send the password along.
        QTest::newRow("307 login to another port") << 307 << true << u"port"_s;
        QTest::newRow("308 login to another host name") << 308 << true << u"host"_s;
    }
    void redirectToAnotherOriginIsRefused() {
        QFETCH(int, status);
        QFETCH(bool, post);
        QFETCH(QString, target);
        // Stored so that the request has a token which could leak if the redirect were followed.
        SecureStore::instance().write(StoreKeys::kUserToken, u"secret-token"_s);
        // Declared before the first server because the Location value, which the handler captures,
        // needs its port.
        TestHttpServer elsewhere;
        const QByteArray location =
            target == u"port"_s ? elsewhere.baseUrl().toUtf8() + "/stolen"
                                : "http://localhost:" + QByteArray::number(elsewhere.port()) + "/stolen";
        TestHttpServer server([&](const TestHttpServer::Request &) {
            TestHttpServer::Reply reply{status, {}, {}, false};
            reply.headers.append({"Location", location});
            return reply;
        });
        Api::setBaseUrlForTests(server.baseUrl());
        const auto response = call([&](QObject *context, HttpUtils::Callback cb) {
            if (post)
                HttpUtils::instance().post(u"/ssr-user/login"_s, {{u"password"_s, u"pw"_s}}, context, cb);
            else
                HttpUtils::instance().get(u"/x"_s, context, cb);
        });
        QVERIFY(response);
        QCOMPARE(response->statusCode, -1);
        QCOMPARE(response->statusText, u"未知错误"_s);
        QCOMPARE(server.requests().size(), 1);
        // A followed redirect would need a moment to arrive, so the count is taken only after a
        // short wait.
        QTest::qWait(50);
        QCOMPARE(elsewhere.requests().size(), 0);
    }

    // Destroying the context silences the callback but does not abort the call: the request still
    // goes out and the overlay is still dismissed.
    void noCallbackAfterContextIsGone() {
        TestHttpServer server;
        Api::setBaseUrlForTests(server.baseUrl());
        bool called = false;
        auto context = std::make_unique<QObject>();
        HttpUtils::instance().get(u"/x"_s, context.get(), [&](const BaseResponse &) { called = true; });
        context.reset();
        // With no callback to wait for, the dismissal is the sign that the call has ended.
        QTRY_COMPARE(m_feedback->dismissCount, 1);
        QCOMPARE(server.requests().size(), 1);
        QVERIFY(!called);
    }

    // Changing the base address between two calls must take effect at once, so each server sees
    // exactly one request.
    void baseAddressIsReadForEveryCall() {
        TestHttpServer first;
        TestHttpServer second;
        Api::setBaseUrlForTests(first.baseUrl());
        QVERIFY(get(u"/x"_s));
        Api::setBaseUrlForTests(second.baseUrl());
        QVERIFY(get(u"/y"_s));
        QCOMPARE(first.requests().size(), 1);
        QCOMPARE(second.requests().size(), 1);
    }
};

// Provides an event loop without a GUI. The include below is needed because a class with Q_OBJECT
// is defined in this .cpp file.
QTEST_GUILESS_MAIN(TstHttpUtils)
#include "tst_httputils.moc"
