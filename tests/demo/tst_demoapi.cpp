/*
 * Drives DemoService over real HTTP and checks the JSON envelopes, payment pages and core
 * configurations it returns. Before each test, and each data row, init builds a new service and a
 * DemoHttp pointed at its port, so no account, order or session carries over. The service reads
 * its time through a clock that shares m_now with the test; moving that value ages sessions and
 * orders without waiting. Outcomes are mostly read from statusCode inside the reply body. The last
 * test also hands the configurations to the xray program, so it needs that binary on disk.
 */
#include "DemoDatabase.h"
#include "DemoHttp.h"
#include "DemoService.h"
#include "core/common/BuildSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
const QString kDisplayFormat = u"yyyy-MM-dd HH:mm:ss"_s;

// One character from U+4E00 to U+9FFF is enough; an empty text gives false, so a missing
// statusText fails the checks that use this.
bool hasChinese(const QString &text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff; });
}

QString launcher() {
    return qEnvironmentVariable("NORVEL_SOURCE_DIR") + u"/xray-core/xray"_s;
}
} // namespace

// The service's API, run in-process on a free port with an in-memory database and a clock the test moves.
class TestDemoApi : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loginThenAccountCalls();
    void sessionEnds_data();
    void sessionEnds();
    void administratorEndpoints();
    void signUpWithPrintedCode();
    void secondUnpaidOrderIsRefused();
    void paymentPageAppliesTheOrder_data();
    void paymentPageAppliesTheOrder();
    void badRequestsAreRefused_data();
    void badRequestsAreRefused();
    void everyConfigurationPassesTheCoreTest();

private:
    // Due date as the account sees it. Text in another form, such as the notice for an expired
    // account, gives an invalid QDateTime.
    QDateTime dueOf(const QByteArray &token);

    // Shared with the service's clock, which holds its own reference; assign through the pointer,
    // since a new pointer here would leave the service on the old time.
    std::shared_ptr<QDateTime> m_now;
    std::unique_ptr<DemoService> m_service;
    std::unique_ptr<DemoHttp> m_http;
    QStringList m_console;
};

void TestDemoApi::init() {
    // A fixed start makes the dates below predictable: 30 days on is 9 April 2025, 09:30.
    m_now = std::make_shared<QDateTime>(QDateTime(QDate(2025, 3, 10), QTime(9, 30)));
    ServiceOptions options;
    // Port 0 lets the system pick a free one, so the real number is known only after listen() and
    // is read back through port().
    options.port = 0;
    options.memory = true;
    options.lineCore = false;
    options.tokenTtlSeconds = 3600;
    options.clock = [now = m_now] { return *now; };
    m_service = std::make_unique<DemoService>(options);
    // One test object serves all tests and rows, so lines from an earlier service have to be
    // dropped.
    m_console.clear();
    // Connected before open() and listen() so that lines written during start-up are collected
    // too.
    connect(m_service.get(), &DemoService::consoleLine, this,
            [this](const QString &line) { m_console.append(line); });
    QString error;
    QVERIFY2(m_service->open(&error), qPrintable(error));
    QVERIFY2(m_service->listen(&error) != 0, qPrintable(error));
    m_http = std::make_unique<DemoHttp>(u"http://127.0.0.1:%1"_s.arg(m_service->port()));
}

void TestDemoApi::cleanup() {
    m_http.reset();
    m_service.reset();
}

QDateTime TestDemoApi::dueOf(const QByteArray &token) {
    return QDateTime::fromString(m_http->get(u"/ssr-user/dueDateTime"_s, token).value(u"data"_s).toString(),
                                 kDisplayFormat);
}

void TestDemoApi::loginThenAccountCalls() {
    const QByteArray token = m_http->login(DemoDatabase::kDemoUserEmail, DemoDatabase::kDemoUserPassword);
    QVERIFY(!token.isEmpty());

    const QJsonObject due = m_http->get(u"/ssr-user/dueDateTime"_s, token);
    QCOMPARE(due.value(u"statusCode"_s).toInt(), 200);
    QCOMPARE(due.value(u"data"_s).toString(), m_now->addDays(30).toString(kDisplayFormat));

    const QJsonObject traffic = m_http->get(u"/ssr-user/getTraffic"_s, token).value(u"data"_s).toObject();
    QCOMPARE(traffic.value(u"used"_s).toDouble(), 12.5);
    QCOMPARE(traffic.value(u"total"_s).toDouble(), 100.0);
    QCOMPARE(traffic.value(u"resetDay"_s).toInt(), 12);

    const QByteArray expired =
        m_http->login(DemoDatabase::kExpiredUserEmail, DemoDatabase::kDemoUserPassword);
    // An expired account can still log in and hold a session; its due date is replaced by a
    // notice.
    QCOMPARE(m_http->get(u"/ssr-user/dueDateTime"_s, expired).value(u"data"_s).toString(), u"已过期"_s);

    const QJsonObject wrong =
        m_http->post(u"/ssr-user/login"_s, R"({"email":"demo@norvel.example","passWord":"not-it"})"_ba);
    QCOMPARE(wrong.value(u"statusCode"_s).toInt(), 500);
    QVERIFY(wrong.value(u"data"_s).isNull());

    // The client reads these lists from the same session.
    QCOMPARE(m_http->get(u"/ssr-pay-order/goodList"_s).value(u"data"_s).toArray().size(), 5);
    const QJsonArray coupons =
        m_http->get(u"/ssr-coupon-user/myCouponList"_s, token).value(u"data"_s).toArray();
    QCOMPARE(coupons.size(), 3);
    // Goods 4 is the traffic reset, the row with 0 months in paymentPageAppliesTheOrder_data.
    QCOMPARE(coupons.at(2).toObject().value(u"goodsId"_s).toInt(), 4);
    QCOMPARE(m_http->get(u"/ssr-invite/myInvites"_s, token).value(u"data"_s).toArray().size(), 2);
    QCOMPARE(m_http->get(u"/ssr-invite/myUrl"_s, token).value(u"data"_s).toString().size(), 6);
}

// The word login stands for a real token, which sessionEnds fetches itself: data functions run
// before init, when the row's service doesn't exist yet. With the lifetime of 3600 seconds set in
// init, 3599 is the last second that works.
void TestDemoApi::sessionEnds_data() {
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<qint64>("secondsLater");
    QTest::addColumn<int>("statusCode");
    QTest::newRow("no token") << QByteArray() << qint64(0) << 401;
    QTest::newRow("unknown token") << QByteArray(64, 'a') << qint64(0) << 401;
    QTest::newRow("just before expiry") << "login"_ba << qint64(3599) << 200;
    QTest::newRow("expired") << "login"_ba << qint64(3600) << 440;
}

void TestDemoApi::sessionEnds() {
    QFETCH(QByteArray, token);
    QFETCH(qint64, secondsLater);
    QFETCH(int, statusCode);
    if (token == "login")
        token = m_http->login(DemoDatabase::kDemoUserEmail, DemoDatabase::kDemoUserPassword);
    *m_now = m_now->addSecs(secondsLater);
    // An account call and a line call must agree. In the expired row both answer 440, so the first
    // call must not make the service forget the token, which would turn the second answer into
    // 401.
    for (const QString &path : {u"/ssr-user/getTraffic"_s, u"/ssr-line/v2rayConfig/1/1"_s}) {
        const QJsonObject reply = m_http->get(path, token);
        QCOMPARE(reply.value(u"statusCode"_s).toInt(), statusCode);
        QVERIFY(hasChinese(reply.value(u"statusText"_s).toString()));
    }
}

void TestDemoApi::administratorEndpoints() {
    const QByteArray user = m_http->login(DemoDatabase::kDemoUserEmail, DemoDatabase::kDemoUserPassword);
    const QJsonObject refused = m_http->get(u"/ssr-user/topUp/demo%40norvel.example/3"_s, user);
    QVERIFY(refused.value(u"statusCode"_s).toInt() != 200);
    QVERIFY(hasChinese(refused.value(u"statusText"_s).toString()));
    QVERIFY(m_http->get(u"/ssr-user/findByEmail/demo@norvel.example"_s, user).value(u"data"_s).isNull());
    const QDateTime dueBefore = dueOf(user);

    const QByteArray admin = m_http->login(DemoDatabase::kAdminEmail, DemoDatabase::kAdminPassword);
    const QJsonObject found = m_http->get(u"/ssr-user/findByEmail/demo%40norvel.example"_s, admin);
    const QJsonObject record = found.value(u"data"_s).toObject();
    QCOMPARE(record.value(u"email"_s).toString(), DemoDatabase::kDemoUserEmail);
    QCOMPARE(record.value(u"dueDate"_s).toString(), dueBefore.toString(u"yyyy-MM-ddTHH:mm:ss"_s));
    QVERIFY(!record.contains(u"passWord"_s));
    // Searches the whole reply text, so a password hash under another key would be noticed too.
    QVERIFY(!QJsonDocument(found).toJson().contains("pbkdf2"));

    // An unknown address answers with a literal false. The default of true makes a missing or null
    // value fail the comparison.
    QCOMPARE(
        m_http->get(u"/ssr-user/findByEmail/nobody%40norvel.example"_s, admin).value(u"data"_s).toBool(true),
        false);

    const QJsonObject topUp = m_http->get(u"/ssr-user/topUp/demo@norvel.example/2"_s, admin);
    QCOMPARE(topUp.value(u"statusCode"_s).toInt(), 200);
    QVERIFY(hasChinese(topUp.value(u"statusText"_s).toString()));
    // Top-up 2 adds three months to the existing due date, so 9 April becomes 9 July.
    QCOMPARE(dueOf(user), dueBefore.addMonths(3));
}

void TestDemoApi::signUpWithPrintedCode() {
    const QString email = u"new.user@example.com"_s;
    const QJsonObject sent = m_http->get(u"/ssr-user/registerEmail/new.user%40example.com"_s);
    QCOMPARE(sent.value(u"statusCode"_s).toInt(), 200);
    QString code;
    static const QRegularExpression printed(u"^sign-up code for new.user@example.com: (\\d{6})$"_s);
    // The test learns the code from the service's console line. The loop keeps the last match, so
    // the newest code wins if several were printed.
    for (const QString &line : std::as_const(m_console)) {
        const QRegularExpressionMatch match = printed.match(line);
        if (match.hasMatch())
            code = match.captured(1);
    }
    QVERIFY2(!code.isEmpty(), qPrintable(m_console.join(u'\n')));

    const auto registerWith = [&](const QString &typed) {
        const QJsonObject body{{u"email"_s, email},
                               {u"passWord"_s, u"secret99"_s},
                               {u"deviceId"_s, u"machine-1"_s},
                               {u"randomCode"_s, typed}};
        return m_http->post(u"/ssr-user/register"_s, QJsonDocument(body).toJson());
    };
    // Differs from the real code even when that code happens to be 000000.
    const QString wrongCode = code == u"000000"_s ? u"111111"_s : u"000000"_s;
    QCOMPARE(registerWith(wrongCode).value(u"statusCode"_s).toInt(), 500);

    // The right code still works after a wrong try, and registering returns a session token at
    // once.
    const QJsonObject registered = registerWith(code);
    QCOMPARE(registered.value(u"statusCode"_s).toInt(), 200);
    const QByteArray token = registered.value(u"data"_s).toString().toLatin1();
    QCOMPARE(m_http->get(u"/ssr-user/dueDateTime"_s, token).value(u"statusCode"_s).toInt(), 200);
    QVERIFY(!m_http->login(email, u"secret99"_s).isEmpty());

    QCOMPARE(registerWith(code).value(u"statusCode"_s).toInt(), 500); // a code is good for one account
    QCOMPARE(m_http->get(u"/ssr-user/registerEmail/new.user%40example.com"_s).value(u"statusCode"_s).toInt(),
             500);

    // Recovery sets the build's recovery password, and only from the machine the account was made on.
    QCOMPARE(m_http->get(u"/ssr-user/resetPassword/new.user%40example.com/other-machine"_s)
                 .value(u"statusCode"_s)
                 .toInt(),
             500);
    QCOMPARE(m_http->get(u"/ssr-user/resetPassword/new.user%40example.com/machine-1"_s)
                 .value(u"statusCode"_s)
                 .toInt(),
             200);
    // The reset also ends the session opened with the old password, so the earlier token is now
    // refused.
    QCOMPARE(m_http->get(u"/ssr-user/dueDateTime"_s, token).value(u"statusCode"_s).toInt(), 401);
    QVERIFY(!m_http->login(email, QString::fromUtf8(BuildSettings::kRecoveryPassword)).isEmpty());
    QVERIFY(
        m_http->get(u"/ssr-user/resetPassword/admin%40norvel.example/x"_s).value(u"statusCode"_s).toInt() !=
        200);
}

void TestDemoApi::secondUnpaidOrderIsRefused() {
    const QByteArray token = m_http->login(DemoDatabase::kDemoUserEmail, DemoDatabase::kDemoUserPassword);
    const QJsonObject first = m_http->get(u"/ssr-pay-order/recharge2/1"_s, token);
    QCOMPARE(first.value(u"statusCode"_s).toInt(), 200);
    const QString payUrl = first.value(u"data"_s).toString();
    QVERIFY(payUrl.startsWith(u"http://127.0.0.1:%1/pay/"_s.arg(m_service->port())));

    // Goods 4 differs from the open order for goods 1, so the limit is one unpaid order per
    // account, not per product.
    const QJsonObject second = m_http->get(u"/ssr-pay-order/recharge2/4"_s, token);
    QCOMPARE(second.value(u"statusCode"_s).toInt(), 500);
    QCOMPARE(second.value(u"statusText"_s).toString(), u"haveNoPayOrder"_s);

    // Cancelling on the payment page, or letting the order go stale, frees the account for a new order.
    QVERIFY(QString::fromUtf8(m_http->page(payUrl, "action=cancel")).contains(u"订单已取消"_s));
    // This order is left unpaid; 16 minutes (960 seconds) later it no longer blocks goods 3, while
    // the session of 3600 seconds is still valid.
    QCOMPARE(m_http->get(u"/ssr-pay-order/recharge2/2"_s, token).value(u"statusCode"_s).toInt(), 200);
    *m_now = m_now->addSecs(16 * 60);
    QCOMPARE(m_http->get(u"/ssr-pay-order/recharge2/3"_s, token).value(u"statusCode"_s).toInt(), 200);
}

// months is what paying adds to the due date; 0 marks the traffic reset, which clears the used
// traffic instead.
void TestDemoApi::paymentPageAppliesTheOrder_data() {
    QTest::addColumn<int>("goodsId");
    QTest::addColumn<int>("months");
    QTest::newRow("month") << 1 << 1;
    QTest::newRow("year") << 3 << 12;
    QTest::newRow("traffic reset") << 4 << 0;
}

void TestDemoApi::paymentPageAppliesTheOrder() {
    QFETCH(int, goodsId);
    QFETCH(int, months);
    const QByteArray token = m_http->login(DemoDatabase::kDemoUserEmail, DemoDatabase::kDemoUserPassword);
    const QDateTime dueBefore = dueOf(token);
    const QString payUrl =
        m_http->get(u"/ssr-pay-order/recharge2/%1"_s.arg(goodsId), token).value(u"data"_s).toString();

    const QString page = QString::fromUtf8(m_http->page(payUrl));
    QVERIFY(page.contains(u">支付</button>"_s));
    // The last part of the payment URL has to appear in the text, which ties the page to this
    // order.
    QVERIFY(page.contains(payUrl.section(u'/', -1)));
    QCOMPARE(dueOf(token), dueBefore); // showing the page pays nothing

    QVERIFY(QString::fromUtf8(m_http->page(payUrl, "action=pay")).contains(u"支付成功"_s));
    const QJsonObject traffic = m_http->get(u"/ssr-user/getTraffic"_s, token).value(u"data"_s).toObject();
    // From 9 April 2025 one month leads to 9 May and twelve to 9 April 2026. For the reset the
    // date stays and used drops from 12.5 to 0.
    QCOMPARE(dueOf(token), dueBefore.addMonths(months));
    QCOMPARE(traffic.value(u"used"_s).toDouble(), months == 0 ? 0.0 : 12.5);

    // Paying the same order again changes nothing.
    QVERIFY(!QString::fromUtf8(m_http->page(payUrl, "action=pay")).contains(u"支付成功"_s));
    QCOMPARE(dueOf(token), dueBefore.addMonths(months));
    // A paid order no longer counts as open, so the account can order again.
    QCOMPARE(m_http->get(u"/ssr-pay-order/recharge2/1"_s, token).value(u"statusCode"_s).toInt(), 200);
}

void TestDemoApi::badRequestsAreRefused_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("login, body not JSON") << u"POST"_s << u"/ssr-user/login"_s << "{email:"_ba;
    QTest::newRow("login, body an array") << u"POST"_s << u"/ssr-user/login"_s << "[1,2]"_ba;
    QTest::newRow("login, no password")
        << u"POST"_s << u"/ssr-user/login"_s << R"({"email":"demo@norvel.example"})"_ba;
    QTest::newRow("register, no code")
        << u"POST"_s << u"/ssr-user/register"_s << R"({"email":"x@y.com","passWord":"secret99"})"_ba;
    QTest::newRow("sign-up code, not an address")
        << u"GET"_s << u"/ssr-user/registerEmail/nobody"_s << QByteArray();
    QTest::newRow("encoded slash") << u"GET"_s << u"/ssr-user/registerEmail/a%2F..%2Fb%40c.com"_s
                                   << QByteArray();
    QTest::newRow("control character")
        << u"GET"_s << u"/ssr-user/registerEmail/a%0Ab%40c.com"_s << QByteArray();
    QTest::newRow("quote and markup")
        << u"GET"_s << u"/ssr-user/registerEmail/%27%3Cb%3E%40c.com"_s << QByteArray();
    QTest::newRow("unknown line") << u"GET"_s << u"/ssr-line/v2rayConfig/999/1"_s << QByteArray();
    QTest::newRow("line id not a number")
        << u"GET"_s << u"/ssr-line/v2rayConfig/1%20OR%201=1/1"_s << QByteArray();
    QTest::newRow("unknown mode") << u"GET"_s << u"/ssr-line/v2rayConfig/1/3"_s << QByteArray();
    QTest::newRow("line out of service") << u"GET"_s << u"/ssr-line/v2rayConfig/6/2"_s << QByteArray();
    QTest::newRow("unknown goods") << u"GET"_s << u"/ssr-pay-order/recharge2/9"_s << QByteArray();
    QTest::newRow("wrong method") << u"GET"_s << u"/ssr-user/login"_s << QByteArray();
}

void TestDemoApi::badRequestsAreRefused() {
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    // The session is valid, so a refusal gives 500 for the request itself and not 401 for the
    // token.
    const QByteArray token = m_http->login(DemoDatabase::kDemoUserEmail, DemoDatabase::kDemoUserPassword);
    const QJsonObject reply =
        method == u"POST"_s ? m_http->post(path, body, token) : m_http->get(path, token);
    QCOMPARE(reply.value(u"statusCode"_s).toInt(), 500);
    QVERIFY2(hasChinese(reply.value(u"statusText"_s).toString()),
             qPrintable(reply.value(u"statusText"_s).toString()));
    // Still serving, with its data intact.
    QCOMPARE(m_http->get(u"/ssr-line/lines"_s).value(u"data"_s).toArray().size(), 6);
    QVERIFY(!m_http->login(DemoDatabase::kDemoUserEmail, DemoDatabase::kDemoUserPassword).isEmpty());
}

void TestDemoApi::everyConfigurationPassesTheCoreTest() {
    QVERIFY2(QFileInfo(launcher()).isExecutable(), "xray-core/xray is missing: run scripts/setup");
    const QByteArray token = m_http->login(DemoDatabase::kDemoUserEmail, DemoDatabase::kDemoUserPassword);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // Writes one configuration to a file and lets xray check it with -test. It returns a bool and
    // logs the output, so the caller makes the assertion: a QVERIFY in here would leave only the
    // lambda, not the test.
    const auto coreAccepts = [&](const QString &name, const QByteArray &config) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
            return false;
        // Flushes the data, so that the other process reads the whole file.
        file.close();
        QProcess core;
        core.setProcessChannelMode(QProcess::MergedChannels);
        core.start(launcher(), {u"-test"_s, u"-config"_s, file.fileName()});
        // False when the program doesn't start, runs past 30 seconds, crashes or exits with a
        // non-zero code.
        const bool passed =
            core.waitForFinished(30000) && core.exitStatus() == QProcess::NormalExit && core.exitCode() == 0;
        if (!passed)
            qWarning().noquote() << name << core.errorString() << "exit" << core.exitStatus()
                                 << core.exitCode() << core.readAll();
        return passed;
    };

    int tested = 0;
    const QJsonArray lines = m_http->get(u"/ssr-line/lines"_s).value(u"data"_s).toArray();
    for (const QJsonValue &line : lines) {
        const int id = line.toObject().value(u"id"_s).toInt();
        // Status -1 marks a line out of service, for which no configuration is handed out.
        if (line.toObject().value(u"status"_s).toInt() == -1)
            continue;
        for (int mode : {1, 2}) {
            const QJsonObject reply = m_http->get(u"/ssr-line/v2rayConfig/%1/%2"_s.arg(id).arg(mode), token);
            QCOMPARE(reply.value(u"statusCode"_s).toInt(), 200);
            const QString name = u"line%1-mode%2.json"_s.arg(id).arg(mode);
            // data holds the configuration as JSON text inside the envelope, so it is written out
            // as it came, without parsing.
            QVERIFY2(coreAccepts(name, reply.value(u"data"_s).toString().toUtf8()), qPrintable(name));
            ++tested;
        }
    }
    // Five lines in service times two modes; the count also fails the test if the list came back
    // empty and the loop never ran.
    QCOMPARE(tested, 10);
    // Built directly from the service's active lines and not fetched over HTTP, one configuration
    // for the whole set.
    const QJsonObject lineCore = CoreConfigBuilder::lineCoreConfig(m_service->api().activeLines());
    QVERIFY(coreAccepts(u"lines.json"_s, QJsonDocument(lineCore).toJson()));
}

QTEST_GUILESS_MAIN(TestDemoApi)
#include "tst_demoapi.moc"
