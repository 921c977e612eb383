/*
 * Shows the invitation records page against one canned reply and checks the card texts, the
 * feedback events and the layout of the cards. open() sets the reply and then creates and shows
 * the page, which fetches by itself; tests wait for the row count or an event before they read the
 * model. The kit is new for each test, so the list of events can be compared as a whole. Each page
 * belongs to a local pointer and is gone before cleanup() resets the kit.
 */
#include "core/api/Api.h"
#include "core/store/SecureStore.h"
#include "ui/kit/Motion.h"
#include "ui/screens/invite/InviteRecordModel.h"
#include "ui/screens/invite/ShareList.h"

#include "LogCapture.h"
#include "ScreenTestKit.h"

#include <QAccessible>
#include <QListView>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Users are numbered from 0, so a count of 10,000 ends with user9999. The comma goes in front of
// each record but the first, which keeps the list valid; a count of 0 gives an empty one.
QByteArray manyRecords(int count) {
    QByteArray body = R"({"statusCode":200,"data":[)";
    for (int i = 0; i < count; ++i) {
        if (i)
            body += ',';
        body += "{\"email\":\"user" + QByteArray::number(i) +
                "@example.com\",\"content\":\"注册奖励\",\"createTime\":\"2024-05-01 10:00:00\"}";
    }
    return body + "]}";
}
} // namespace

// The invitation records against canned replies: the cards a user sees, whatever the service sends.
class TstShareList : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ScreenTestKit> m_kit;

    // The same body answers each request whatever its path, so the path is checked separately from
    // the recorded request. The body is captured by value because the handler runs after this
    // function has returned.
    std::unique_ptr<ShareList> open(const QByteArray &body) {
        m_kit->service.setHandler(
            [body](const TestHttpServer::Request &) { return TestHttpServer::json(body); });
        auto list = std::make_unique<ShareList>();
        list->resize(480, 800);
        list->show();
        return list;
    }

private slots:
    void initTestCase() { Motion::setTimeScale(0); }
    void init() { m_kit = std::make_unique<ScreenTestKit>(); }
    void cleanup() { m_kit.reset(); }

    // cards lists the display text of each row in order. An accepted reply whose data cannot be
    // used gives no cards and no error, while a refusal or an unreadable body must be told.
    void showsTheRecordsItGets_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QString>("failure"); // the error the user is told, if any
        QTest::newRow("two in order")
            << QByteArray(R"({"statusCode":200,"data":[
                {"email":"a@x.cn","content":"首充返利","createTime":"2024-05-01 10:00:00","id":7},
                {"email":"b@x.cn","content":"注册奖励","createTime":"昨天"}]})")
            << QStringList{u"邀请用户：a@x.cn\n邀请备注：首充返利\n返利时间：2024-05-01 10:00:00"_s,
                           u"邀请用户：b@x.cn\n邀请备注：注册奖励\n返利时间：昨天"_s}
            << QString();
        QTest::newRow("empty list") << QByteArray(R"({"statusCode":200,"data":[]})") << QStringList{}
                                    << QString();
        // A failure is no empty list: it is told.
        QTest::newRow("refused") << QByteArray(R"({"statusCode":500,"statusText":"服务器忙"})")
                                 << QStringList{} << u"error:服务器忙"_s;
        // With no statusText to pass on, the page falls back to 未知错误, as it does for a body that
        // is not JSON.
        QTest::newRow("refused without a text")
            << QByteArray(R"({"statusCode":403})") << QStringList{} << u"error:未知错误"_s;
        QTest::newRow("not json") << QByteArray("<html>502 Bad Gateway</html>") << QStringList{}
                                  << u"error:未知错误"_s;
        QTest::newRow("data not a list")
            << QByteArray(R"({"statusCode":200,"data":{"email":"a@x.cn"}})") << QStringList{} << QString();
        // Five entries give two cards: the object with wrong types and the empty object each make
        // a card with blank fields, while 7, "x" and null are dropped because they are not
        // objects.
        QTest::newRow("wrong types and missing keys")
            << QByteArray(
                   R"({"statusCode":200,"data":[{"email":5,"content":null,"createTime":{"t":1}},{},7,"x",null]})")
            << QStringList{u"邀请用户：\n邀请备注：\n返利时间："_s, u"邀请用户：\n邀请备注：\n返利时间："_s}
            << QString();
    }
    void showsTheRecordsItGets() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, cards);
        QFETCH(QString, failure);
        LogCapture log;
        auto list = open(body);
        // A model that expects no cards has the right row count from the start, so the end of
        // loading is what shows that the reply was handled.
        QTRY_VERIFY(m_kit->feedback.dismissCount > 0);
        QCOMPARE(m_kit->feedback.events.first(), u"loading:查询中..."_s);
        QTRY_COMPARE(list->model()->rowCount(), cards.size());
        QStringList shown;
        for (int row = 0; row < cards.size(); ++row)
            shown << list->model()->index(row).data().toString();
        QCOMPARE(shown, cards);
        // Nothing but the loading indicator and what failed: nothing claims success.
        QStringList told{u"loading:查询中..."_s, u"dismiss"_s};
        // The error comes after the indicator is gone: a refused row records loading, dismiss and
        // error:服务器忙, in this order.
        if (!failure.isEmpty())
            told << failure;
        QCOMPARE(m_kit->feedback.events, told);
        // A failed or odd reply is not followed by another try.
        QCOMPARE(m_kit->service.requests().size(), 1);
        QCOMPARE(m_kit->service.requests().first().target, QByteArray("/ssr/ssr-invite/myInvites"));
        (void)list->grab();
    }

    // Status 401 is treated apart from other refusals: it asks for the login once and shows a
    // fixed info text, not the 过期 that the service sent.
    void anExpiredSessionLeadsToLogin() {
        auto list = open(R"({"statusCode":401,"statusText":"过期"})");
        QTRY_COMPARE(m_kit->feedback.events.count(u"login"_s), 1);
        QCOMPARE(m_kit->feedback.toasts(), QStringList{u"info:用户信息已过期，请重新登录！"_s});
    }

    void aLongRemarkWrapsAndItsCardGrows() {
        // Twelve characters repeated 20 times make 240, far too many for one line of a page 480
        // pixels wide. The second card, with its one-character remark, is the measure.
        const QString remark = u"这是一条很长的邀请备注，"_s.repeated(20);
        auto list = open(
            QStringLiteral(R"({"statusCode":200,"data":[{"email":"a@x.cn","content":"%1","createTime":"t"},
            {"email":"b@x.cn","content":"短","createTime":"t"}]})")
                .arg(remark)
                .toUtf8());
        QTRY_COMPARE(list->model()->rowCount(), 2);
        QListView *view = list->view();
        // The model can have its rows before the view has laid them out, so the rectangles are
        // read only once the second one is valid.
        QTRY_VERIFY(view->visualRect(list->model()->index(1)).isValid());
        const QRect longCard = view->visualRect(list->model()->index(0));
        const QRect shortCard = view->visualRect(list->model()->index(1));
        QVERIFY2(longCard.height() > 2 * shortCard.height(),
                 qPrintable(u"%1 vs %2"_s.arg(longCard.height()).arg(shortCard.height())));
        QVERIFY(longCard.width() <= view->viewport()->width());
        // QRect::bottom() is top + height - 1, so cards that adjoin pass: one of height 100 at 0
        // has its bottom at 99, and the next starts at 100.
        QVERIFY(shortCard.top() >= longCard.bottom());
    }

    // Shortening is for display only: the card's text stays below 10,000 characters, while the
    // record in the model keeps its content at the full 1,048,576.
    void megabyteTextsStayInTheirCards() {
        const QByteArray huge(1024 * 1024, 'x');
        auto list = open("{\"statusCode\":200,\"data\":[{\"email\":\"" + huge + "\",\"content\":\"" + huge +
                         "\",\"createTime\":\"" + huge + "\"}]}");
        QTRY_COMPARE(list->model()->rowCount(), 1);
        const QString card = list->model()->index(0).data().toString();
        QVERIFY(card.size() < 10'000);
        QVERIFY(card.startsWith(u"邀请用户：xxx"_s));
        QCOMPARE(list->model()->records().first().content.size(), huge.size());
        (void)list->grab();
        QCOMPARE(m_kit->feedback.events, (QStringList{u"loading:查询中..."_s, u"dismiss"_s}));
    }

    void tenThousandRecordsAreReachable() {
        auto list = open(manyRecords(10'000));
        QTRY_COMPARE(list->model()->rowCount(), 10'000);
        QListView *view = list->view();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Home);
        QTest::keyClick(view, Qt::Key_End);
        QTRY_COMPARE(view->currentIndex().row(), 9'999);
        // Being current is not enough; the last card must also have been scrolled into view.
        QTRY_VERIFY(view->viewport()->rect().intersects(view->visualRect(view->currentIndex())));
        QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(view->currentIndex().row(), 9'998);
        // A screen reader finds every card by its text.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(view);
        QVERIFY(iface);
        // The list must offer one accessible child per record, including those far out of view, so
        // child 9,999 is the last user.
        QCOMPARE(iface->childCount(), 10'000);
        QAccessibleInterface *last = iface->child(9'999);
        QVERIFY(last);
        QVERIFY(last->text(QAccessible::Name).startsWith(u"邀请用户：user9999@example.com"_s));
        QCOMPARE(m_kit->feedback.events, (QStringList{u"loading:查询中..."_s, u"dismiss"_s}));
    }

    // The service takes the request and never answers, so the page is destroyed with the request
    // open. The wait afterwards runs the event loop, where a callback still bound to the page
    // would touch freed memory; getting through it is the result.
    void aReplyAfterLeavingIsDropped() {
        m_kit->service.setHandler([](const TestHttpServer::Request &) {
            TestHttpServer::Reply r;
            r.neverAnswer = true;
            return r;
        });
        auto list = std::make_unique<ShareList>();
        list->show();
        QTRY_COMPARE(m_kit->service.requests().size(), 1);
        list.reset();
        QTest::qWait(50);
    }
};

QTEST_MAIN(TstShareList)
#include "tst_sharelist.moc"
