#include "core/api/Api.h"
#include "core/store/SecureStore.h"
#include "ui/kit/Motion.h"
#include "ui/screens/admin/AdminPage.h"
#include "ui/screens/admin/AdminUserReader.h"

#include "LogCapture.h"
#include "ScreenTestKit.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleHints>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
const QByteArray kDemoUser =
    R"({"statusCode":200,"statusText":"查询成功","data":{"email":"demo@norvel.example",
    "createTime":"2023-05-06T07:08:09","dueDate":"2024-01-31T12:30:00.000","passWord":"s3cret-hash"}})";

QString path(const TestHttpServer::Request &request) {
    return QUrl::fromPercentEncoding(request.target);
}
} // namespace

// The administrator page against canned replies: the card a user sees and what reaches the service.
class TstAdminPage : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ScreenTestKit> m_kit;
    std::unique_ptr<AdminPage> m_page;

    QString shown(const QString &name) const { return m_page->findChild<QLabel *>(name)->text(); }
    QStringList card() const {
        return {shown(u"emailLabel"_s), shown(u"passwordLabel"_s), shown(u"createTimeLabel"_s),
                shown(u"dueDateLabel"_s)};
    }
    void find(const QString &account) {
        m_page->findChild<QLineEdit *>(u"accountField"_s)->setText(account);
        const qsizetype before = m_kit->service.requests().size();
        const int dismissed = m_kit->feedback.dismissCount;
        m_page->findChild<QPushButton *>(u"findButton"_s)->click();
        QTRY_COMPARE(m_kit->service.requests().size(), before + 1);
        // The HTTP client dismisses the overlay right before it hands the reply over; a megabyte reply
        // takes longer than any fixed wait on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(m_kit->feedback.dismissCount > dismissed, 10000);
        QCoreApplication::processEvents();
    }
    void reply(const QByteArray &body) {
        m_kit->service.setHandler(
            [body](const TestHttpServer::Request &) { return TestHttpServer::json(body); });
    }
    // What the user was told; the overlay's dismiss after every call is not a message.
    QStringList told() const {
        QStringList out = m_kit->feedback.events;
        out.removeAll(u"dismiss"_s);
        return out;
    }
    QStringList demoCard() const {
        return {u"用户账号：demo@norvel.example"_s, u"用户密码：••••••"_s, u"注册时间：2023-05-06 07:08:09"_s,
                u"到期时间：2024-01-31 12:30:00"_s};
    }

private slots:
    void initTestCase() { Motion::setTimeScale(0); }
    void init() {
        m_kit = std::make_unique<ScreenTestKit>();
        m_page = std::make_unique<AdminPage>();
        m_page->show();
    }
    void cleanup() {
        m_page.reset();
        m_kit.reset();
    }

    void displayForm_data() {
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("display");
        QTest::newRow("milliseconds") << u"2024-01-31T12:30:00.000"_s << u"2024-01-31 12:30:00"_s;
        QTest::newRow("seconds") << u"2023-05-06T07:08:09"_s << u"2023-05-06 07:08:09"_s;
        QTest::newRow("zone") << u"2023-05-06T07:08:09+08:00"_s << u"2023-05-06 07:08:09"_s;
        QTest::newRow("short") << u"2023-05-06"_s << u"2023-05-06"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void displayForm() {
        QFETCH(QString, iso);
        QFETCH(QString, display);
        QCOMPARE(adminDisplayDate(iso), display);
    }

    void findShowsTheUser() {
        reply(kDemoUser);
        LogCapture log;
        find(u" demo@norvel.example "_s);
        QTRY_COMPARE(card(), demoCard());
        QCOMPARE(path(m_kit->service.requests().last()), u"/ssr/ssr-user/findByEmail/demo@norvel.example"_s);
        QVERIFY(log.anyContains(u"账号信息>>>demo@norvel.example"_s));
        // The record's password reaches neither the screen nor the log.
        QVERIFY(!card().join(u'\n').contains(u"s3cret"_s));
        QVERIFY(!log.lines.join(u'\n').contains(u"s3cret"_s));
        QVERIFY(told().isEmpty());
    }

    // What a second find does to a card that shows a user.
    void findAfterAUser_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("expectedCard"); // empty: the demo user stays
        QTest::addColumn<QStringList>("toasts");
        const QStringList emptyCard{u"用户账号："_s, u"用户密码："_s, u"注册时间："_s, u"到期时间："_s};
        QTest::newRow("not found: false") << QByteArray(R"({"statusCode":200,"data":false})") << emptyCard
                                          << QStringList{u"error:未查询到用户信息！"_s};
        QTest::newRow("not found: list") << QByteArray(R"({"statusCode":200,"data":[]})") << emptyCard
                                         << QStringList{u"error:未查询到用户信息！"_s};
        QTest::newRow("text in place of a record")
            << QByteArray(R"({"statusCode":200,"data":"x"})") << QStringList{} << QStringList{};
        QTest::newRow("no data") << QByteArray(R"({"statusCode":200})") << QStringList{} << QStringList{};
        QTest::newRow("refused: no administrator")
            << QByteArray(R"({"statusCode":403,"statusText":"无权限：该操作仅限管理员"})") << QStringList{}
            << QStringList{u"error:无权限：该操作仅限管理员"_s};
        QTest::newRow("not json") << QByteArray("<html>oops</html>") << QStringList{}
                                  << QStringList{u"error:未知错误"_s};
        QTest::newRow("session expired")
            << QByteArray(R"({"statusCode":440,"statusText":"过期"})") << QStringList{}
            << QStringList{u"info:用户信息已过期，请重新登录！"_s, u"login"_s};
        QTest::newRow("wrong types")
            << QByteArray(R"({"statusCode":200,"data":{"email":7,"createTime":null,"dueDate":["x"]}})")
            << emptyCard << QStringList{};
        QTest::newRow("megabyte texts")
            << QByteArray("{\"statusCode\":200,\"data\":{\"email\":\"" + QByteArray(1 << 20, 'e') +
                          "\",\"createTime\":\"" + QByteArray(1 << 20, 'T') + "\"}}")
            << QStringList{u"用户账号："_s + QString(10'000 - 5, u'e') + u"…"_s, u"用户密码：••••••"_s,
                           u"注册时间："_s + QString(19, u' '), u"到期时间："_s}
            << QStringList{};
    }
    void findAfterAUser() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, expectedCard);
        QFETCH(QStringList, toasts);
        reply(kDemoUser);
        find(u"demo@norvel.example"_s);
        QTRY_COMPARE(card(), demoCard());
        reply(body);
        find(u"other@norvel.example"_s);
        QTRY_COMPARE(told(), toasts);
        QCOMPARE(card(), expectedCard.isEmpty() ? demoCard() : expectedCard);
        QVERIFY(!card().join(u'\n').contains(u"null"_s));
        (void)m_page->grab();
    }

    // A slow answer to an earlier search must not put its user on the card, nor make it the top-up target.
    void onlyTheLatestSearchIsShown() {
        m_kit->service.setHandler([](const TestHttpServer::Request &r) {
            if (path(r).endsWith(u"/findByEmail/slow@norvel.example"_s)) {
                TestHttpServer::Reply slow =
                    TestHttpServer::json(QByteArray(kDemoUser).replace("demo@", "slow@"));
                slow.delayMs = 300;
                return slow;
            }
            return TestHttpServer::json(path(r).contains(u"/topUp/"_s)
                                            ? QByteArray(R"({"statusCode":200,"statusText":"充值成功"})")
                                            : kDemoUser);
        });
        find(u"slow@norvel.example"_s);
        find(u"demo@norvel.example"_s);
        QTRY_COMPARE(card(), demoCard());
        QTRY_COMPARE(m_kit->feedback.dismissCount, 2); // the slow answer has arrived too
        QTest::qWait(20);
        QCOMPARE(card(), demoCard());
        m_page->findChild<QPushButton *>(u"topUp3"_s)->click();
        QTRY_VERIFY(m_kit->service.requests().size() >= 3);
        QCOMPARE(path(m_kit->service.requests().at(2)), u"/ssr/ssr-user/topUp/demo@norvel.example/3"_s);
    }

    // A search sent while a top-up runs, or still under way when a top-up of the card's account is pressed,
    // is what the administrator looks at: its card comes, the top-up's reload does not put the earlier
    // account back (the next top-up would go there), and the confirmation still comes.
    void searchAroundATopUpKeepsItsCard_data() {
        QTest::addColumn<bool>("searchFirst");
        QTest::newRow("search during the top-up") << false;
        QTest::newRow("search just before the top-up") << true;
    }
    void searchAroundATopUpKeepsItsCard() {
        QFETCH(bool, searchFirst);
        m_kit->service.setHandler([](const TestHttpServer::Request &r) {
            if (path(r).endsWith(u"/findByEmail/other@norvel.example"_s)) {
                TestHttpServer::Reply slow =
                    TestHttpServer::json(QByteArray(kDemoUser).replace("demo@", "other@"));
                slow.delayMs = 600;
                return slow;
            }
            if (path(r).contains(u"/topUp/"_s)) {
                TestHttpServer::Reply done =
                    TestHttpServer::json(R"({"statusCode":200,"statusText":"充值成功","data":null})");
                done.delayMs = 100;
                return done;
            }
            return TestHttpServer::json(kDemoUser);
        });
        find(u"demo@norvel.example"_s);
        QTRY_COMPARE(card(), demoCard());
        const auto search = [this] {
            m_page->findChild<QLineEdit *>(u"accountField"_s)->setText(u"other@norvel.example"_s);
            m_page->findChild<QPushButton *>(u"findButton"_s)->click();
        };
        if (searchFirst)
            search();
        // Pressed during the search it is refused: the card is about to change.
        m_page->findChild<QPushButton *>(u"topUp1"_s)->click(); // the card still shows demo
        if (!searchFirst)
            search();
        if (searchFirst)
            QTRY_COMPARE_WITH_TIMEOUT(card().first(), u"用户账号：other@norvel.example"_s, 5000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(m_kit->feedback.events.contains(u"success:充值成功"_s), 5000);
        QCOMPARE(card().first(), u"用户账号：other@norvel.example"_s);
        QTest::qWait(200);
        QCOMPARE(card().first(), u"用户账号：other@norvel.example"_s);
        QStringList sent;
        for (const auto &r : m_kit->service.requests())
            sent << path(r);
        // No reload of an account nobody looks at.
        const QString topUp = u"/ssr/ssr-user/topUp/demo@norvel.example/1"_s;
        const QString other = u"/ssr/ssr-user/findByEmail/other@norvel.example"_s;
        QCOMPARE(sent.mid(1), (searchFirst ? QStringList{other} : QStringList{topUp, other}));
        QCOMPARE(told(), searchFirst ? QStringList{} : QStringList{u"success:充值成功"_s});
        QVERIFY(m_page->findChild<QPushButton *>(u"topUp1"_s)->isEnabled());
    }

    // A double click on "月份充值" (two presses 80 ms apart) adds one month, however quickly the service
    // answers; the buttons stay disabled until the new end date is shown.
    void doubleClickTopsUpOnce_data() {
        QTest::addColumn<int>("reloadDelayMs");
        QTest::newRow("quick service") << 0;
        QTest::newRow("slow reload") << 300;
    }
    void doubleClickTopsUpOnce() {
        QFETCH(int, reloadDelayMs);
        int topUps = 0;
        m_kit->service.setHandler([&](const TestHttpServer::Request &r) {
            if (path(r).contains(u"/topUp/"_s)) {
                ++topUps;
                return TestHttpServer::json(R"({"statusCode":200,"statusText":"充值成功","data":null})");
            }
            TestHttpServer::Reply user = TestHttpServer::json(
                QByteArray(kDemoUser).replace("2024-01-31", QByteArray::number(2024 + topUps) + "-01-31"));
            if (topUps > 0)
                user.delayMs = reloadDelayMs;
            return user;
        });
        find(u"demo@norvel.example"_s);
        QTRY_COMPARE(card(), demoCard());
        auto *month = m_page->findChild<QPushButton *>(u"topUp1"_s);
        month->click();
        QVERIFY(!month->isEnabled());
        QTest::qWait(80);
        if (reloadDelayMs > 0) {
            QCOMPARE(shown(u"dueDateLabel"_s), u"到期时间：2024-01-31 12:30:00"_s);
            QVERIFY(!month->isEnabled());
        }
        month->click();
        QTRY_COMPARE(shown(u"dueDateLabel"_s), u"到期时间：2025-01-31 12:30:00"_s);
        QVERIFY(month->isEnabled());
        QTest::qWait(100);
        QCOMPARE(topUps, 1);
        // A press after the double-click interval is a wish of its own.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        month->click();
        QTRY_COMPARE(shown(u"dueDateLabel"_s), u"到期时间：2026-01-31 12:30:00"_s);
        QCOMPARE(topUps, 2);
    }

    // A second button while the first top-up is under way tops up nothing more.
    void onePressTopsUpOnce() {
        m_kit->service.setHandler([](const TestHttpServer::Request &r) {
            if (!path(r).contains(u"/topUp/"_s))
                return TestHttpServer::json(kDemoUser);
            TestHttpServer::Reply done =
                TestHttpServer::json(R"({"statusCode":200,"statusText":"充值成功"})");
            done.delayMs = 200;
            return done;
        });
        find(u"demo@norvel.example"_s);
        QTRY_COMPARE(card(), demoCard());
        for (const QString &button : {u"topUp1"_s, u"topUp1"_s, u"topUp2"_s, u"topUp3"_s})
            m_page->findChild<QPushButton *>(button)->click();
        QTRY_COMPARE(told(), QStringList{u"success:充值成功"_s});
        const auto topUps = [this] {
            return std::count_if(m_kit->service.requests().cbegin(), m_kit->service.requests().cend(),
                                 [](const auto &r) { return path(r).contains(u"/topUp/"_s); });
        };
        QCOMPARE(topUps(), 1);
        QCOMPARE(path(m_kit->service.requests().at(1)), u"/ssr/ssr-user/topUp/demo@norvel.example/1"_s);
        // Once answered, the next press tops up again.
        m_page->findChild<QPushButton *>(u"topUp2"_s)->click();
        QTRY_COMPARE(topUps(), 2);
    }

    void emptySearchSendsNothing() {
        m_page->findChild<QLineEdit *>(u"accountField"_s)->setText(u"   "_s);
        m_page->findChild<QPushButton *>(u"findButton"_s)->click();
        QTest::qWait(50);
        QCOMPARE(told(), QStringList{u"error:请输入用户登录账号"_s});
        QVERIFY(m_kit->service.requests().isEmpty());
    }

    void topUpWithoutAUserSendsNothing_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("月份充值") << u"topUp1"_s;
        QTest::newRow("年度充值") << u"topUp3"_s;
    }
    void topUpWithoutAUserSendsNothing() {
        QFETCH(QString, button);
        m_page->findChild<QLineEdit *>(u"accountField"_s)->setText(u"typed@norvel.example"_s);
        m_page->findChild<QPushButton *>(button)->click();
        QTest::qWait(50);
        QCOMPARE(told(), QStringList{u"error:请先查询用户信息！"_s});
        QVERIFY(m_kit->service.requests().isEmpty());
    }

    void topUpUsesTheReturnedEmailAndReloads_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("period");
        QTest::newRow("month") << u"topUp1"_s << u"月份充值"_s << u"1"_s;
        QTest::newRow("quarter") << u"topUp2"_s << u"季度充值"_s << u"2"_s;
        QTest::newRow("year") << u"topUp3"_s << u"年度充值"_s << u"3"_s;
    }
    void topUpUsesTheReturnedEmailAndReloads() {
        QFETCH(QString, button);
        QFETCH(QString, text);
        QFETCH(QString, period);
        bool toppedUp = false;
        m_kit->service.setHandler([&](const TestHttpServer::Request &r) {
            if (path(r).contains(u"/topUp/"_s)) {
                toppedUp = true;
                return TestHttpServer::json(R"({"statusCode":200,"statusText":"充值成功","data":null})");
            }
            return TestHttpServer::json(toppedUp ? QByteArray(kDemoUser).replace("2024-01-31", "2025-01-31")
                                                 : kDemoUser);
        });
        find(u"Demo@Norvel.example"_s);
        QTRY_COMPARE(card(), demoCard());
        m_page->findChild<QLineEdit *>(u"accountField"_s)->setText(u"someone-else@norvel.example"_s);
        auto *b = m_page->findChild<QPushButton *>(button);
        QCOMPARE(b->text(), text);
        b->click();
        QTRY_COMPARE(m_kit->service.requests().size(), 3);
        QCOMPARE(path(m_kit->service.requests().at(1)),
                 u"/ssr/ssr-user/topUp/demo@norvel.example/"_s + period);
        QCOMPARE(path(m_kit->service.requests().at(2)), u"/ssr/ssr-user/findByEmail/demo@norvel.example"_s);
        QTRY_COMPARE(shown(u"dueDateLabel"_s), u"到期时间：2025-01-31 12:30:00"_s);
        // The confirmation is the last word: the end of the reload does not clear it.
        QTRY_COMPARE(m_kit->feedback.events.last(), u"success:充值成功"_s);
        QCOMPARE(told(), QStringList{u"success:充值成功"_s});
    }

    void refusedTopUpKeepsTheCard_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("refused") << QByteArray(
                                        R"({"statusCode":403,"statusText":"无权限：该操作仅限管理员"})")
                                 << QStringList{u"error:无权限：该操作仅限管理员"_s};
        QTest::newRow("service message") << QByteArray(R"({"statusCode":500,"statusText":"未找到该账号"})")
                                         << QStringList{u"info:未找到该账号"_s};
        QTest::newRow("not json") << QByteArray("garbage") << QStringList{u"error:未知错误"_s};
    }
    void refusedTopUpKeepsTheCard() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, toasts);
        reply(kDemoUser);
        find(u"demo@norvel.example"_s);
        QTRY_COMPARE(card(), demoCard());
        reply(body);
        m_page->findChild<QPushButton *>(u"topUp2"_s)->click();
        QTRY_COMPARE(told(), toasts);
        QTest::qWait(50);
        QCOMPARE(m_kit->service.requests().size(), 2); // no reload after a refusal
        QCOMPARE(card(), demoCard());
        // A refusal ends the top-up: the next press, after the double-click interval, is sent.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        m_page->findChild<QPushButton *>(u"topUp2"_s)->click();
        QTRY_COMPARE(m_kit->service.requests().size(), 3);
    }
};

QTEST_MAIN(TstAdminPage)
#include "tst_adminpage.moc"
