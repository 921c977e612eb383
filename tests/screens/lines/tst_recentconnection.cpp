/*
 * Tests the row of recent line cards against a fake service and a store in memory: which cards
 * appear, which one is highlighted, and what a tap stores or refuses. init() prepares three lines,
 * and show() stores an id if asked, creates the panel and waits for its lines. Tests then press
 * cards, refresh or fire an event, and compare the highlight, the store, the toasts and the number
 * of requests. The panel works with the fixture's service and store, so it is made after the
 * fixture and destroyed before it.
 */
#include "LinesFixture.h"
#include "LogCapture.h"

#include "core/common/AppCommon.h"
#include "core/common/EventBus.h"
#include "core/common/GlobalConfig.h"
#include "core/lines/LineSelectEvent.h"
#include "core/lines/LineSelection.h"
#include "core/store/StoreKeys.h"
#include "ui/kit/WindowedList.h"
#include "ui/screens/lines/RecentCard.h"
#include "ui/screens/lines/RecentConnection.h"

#include <QAccessible>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstRecentConnection : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LinesFixture> fx;
    std::unique_ptr<RecentConnection> panel;
    // Counts the events on the shared bus, to prove that a tap on a card fires none.
    int lineSelectEvents = 0;
    // Ties the bus subscription to an object that lasts for the whole run, unlike the panel and
    // the fixture.
    QObject listener;

    // Shows the panel and waits for its fetch and its read of the stored line.
    void show(const std::optional<QString> &storedId = std::nullopt, bool connected = false) {
        // Stored before the panel exists, so that its first read already finds the id.
        if (storedId)
            AppCommon::setStorage(StoreKeys::kDefLineId, *storedId);
        panel = std::make_unique<RecentConnection>();
        panel->setConnected(connected);
        panel->resize(480, 200);
        // Connected before the panel is shown, so that an early signal is not missed.
        QSignalSpy shown(panel.get(), &RecentConnection::linesShown);
        panel->show();
        QVERIFY(shown.wait(5000));
        if (storedId)
            QTRY_VERIFY(panel->highlightedId());
    }
    // Ask only for cards in or near the view: a long row has widgets for just a part of its lines.
    RecentCard *card(int index) { return qobject_cast<RecentCard *>(panel->cards()->itemAt(index)); }
    // Collects each highlighted card instead of stopping at the first, so a comparison with one
    // index also proves that no second card is lit. Cards without a widget are not seen.
    QList<int> highlighted() {
        QList<int> indexes;
        for (QWidget *w : panel->cards()->items())
            if (auto *c = qobject_cast<RecentCard *>(w); c->isHighlighted())
                indexes << c->index();
        return indexes;
    }
    // Ids start at 1 and card indexes at 0, so id 2 is card 1. Only that line has status -1.
    static QByteArray threeLines() {
        return LinesFixture::reply(QJsonArray{LinesFixture::line(1, u"A"_s, u"a"_s, 4),
                                              LinesFixture::line(2, u"B"_s, u"b"_s, 9, -1),
                                              LinesFixture::line(3, u"C"_s, u"c"_s)});
    }

private slots:
    void initTestCase() {
        // Subscribed once for all tests; doing it in init() would add a listener each time and
        // count one event several times.
        GlobalConfig::eventBus().on<LineSelectEvent>(&listener,
                                                     [this](const LineSelectEvent &) { ++lineSelectEvents; });
    }
    void init() {
        fx = std::make_unique<LinesFixture>();
        fx->body = threeLines();
        lineSelectEvents = 0;
    }
    void cleanup() {
        panel.reset();
        fx.reset();
    }

    void cardsShowTheLines() {
        show();
        QCOMPARE(panel->cards()->count(), 3);
        QCOMPARE(card(1)->nameLine(), u"B-b"_s);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(card(1));
        QCOMPARE(a->role(), QAccessible::Button);
        QCOMPARE(a->text(QAccessible::Name), u"B-b"_s);
        QVERIFY(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // status -1 is a faulty line, 0 is not.
        QVERIFY(card(1)->isFaulty());
        QVERIFY(!card(0)->isFaulty());
        QCOMPARE(panel->findChild<QWidget *>(u"recentRefresh"_s)->accessibleName(), u"刷新"_s);
    }

    // The stored id is text and is matched to a line's id: "2" lights index 1. With "99" the panel
    // still holds the id, which show() waits for, but no card matches it.
    void highlightFollowsTheStoredId_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QList<int>>("highlighted");
        QTest::newRow("nothing stored") << std::optional<QString>() << QList<int>{};
        QTest::newRow("second line") << std::optional<QString>(u"2"_s) << QList<int>{1};
        QTest::newRow("no such card") << std::optional<QString>(u"99"_s) << QList<int>{};
    }
    void highlightFollowsTheStoredId() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QList<int>, highlighted);
        show(stored);
        // With nothing stored, show() has no id to wait for, so a late change of the highlight
        // gets time to happen.
        QTest::qWait(20);
        // The fetched variable hides the method of the same name, hence this->.
        QCOMPARE(this->highlighted(), highlighted);
    }

    // The list page's selection moves the highlight through the event, without a second fetch.
    void lineSelectEventMovesTheHighlight() {
        show(u"1"_s);
        const qsizetype requests = fx->server.requests().size();
        // The store is written before the event is fired. The event is created without an id, so
        // the panel has to take the new one from the store.
        saveLineSelection(u"10.0.0.3"_s, u"3"_s, u"C"_s, u"c"_s);
        GlobalConfig::eventBus().fire(LineSelectEvent{});
        QTRY_COMPARE(highlighted(), QList<int>{2});
        // Leaves time for an unwanted fetch to reach the server before the requests are counted.
        QTest::qWait(50);
        QCOMPARE(fx->server.requests().size(), requests);
    }

    void tapSelectsWhileDisconnected() {
        show(u"1"_s);
        LogCapture log;
        // Card 1 is the faulty line B; its status does not keep it from being selected.
        card(1)->press();
        // Compared without waiting, so the highlight must move within press(), while the writes to
        // the store may finish later.
        QCOMPARE(highlighted(), QList<int>{1});
        QVERIFY(log.lines.value(0).startsWith(u"zzzz4:{"_s));
        QCOMPARE(fx->toasts(), QStringList{u"success:已为您切换至【B】线路"_s});
        // Only the region is waited for. The id and the address are compared right after it, so
        // they must be stored by then.
        QTRY_COMPARE(fx->store->values().value(StoreKeys::kDefRegion), u"B-b"_s);
        QCOMPARE(fx->store->values().value(StoreKeys::kDefLineId), u"2"_s);
        QCOMPARE(fx->store->values().value(StoreKeys::kDefLine), u"10.0.0.2"_s);
        QTest::qWait(20);
        QCOMPARE(lineSelectEvents, 0);
    }

    // A refused tap must leave everything as it was: the toast explains why, and the highlight
    // stays on card 0.
    void tapIsRefusedWhileConnected() {
        show(u"1"_s, true);
        card(2)->press();
        QCOMPARE(fx->toasts(), QStringList{u"info:请先断开VPN以后再切换节点！"_s});
        QCOMPARE(highlighted(), QList<int>{0});
        QTest::qWait(20);
        QCOMPARE(fx->store->values().value(StoreKeys::kDefLineId), u"1"_s);
        // show() stored nothing but the id, so the absence of this key proves that the tap wrote
        // nothing.
        QVERIFY(!fx->store->values().contains(StoreKeys::kDefLine));
        // The look follows the connection; nothing is fetched for it.
        const qsizetype requests = fx->server.requests().size();
        // The same press on the same panel now succeeds, so the connection state alone made the
        // difference.
        panel->setConnected(false);
        card(2)->press();
        QCOMPARE(highlighted(), QList<int>{2});
        QCOMPARE(fx->server.requests().size(), requests);
    }

    void refreshReplacesTheCards() {
        show();
        // The fixture's handler reads this body at the next request, so the refresh gets one line
        // in place of three.
        fx->body = LinesFixture::reply(QJsonArray{LinesFixture::line(8, u"Z"_s, u"z"_s)});
        QSignalSpy shown(panel.get(), &RecentConnection::linesShown);
        panel->findChild<Pressable *>(u"recentRefresh"_s)->press();
        QVERIFY(shown.wait(5000));
        QCOMPARE(panel->cards()->count(), 1);
        // count() covers the lines and items() the widgets made for them; both must fall to 1, or
        // old cards would linger.
        QCOMPARE(panel->cards()->items().size(), 1);
        QCOMPARE(card(0)->nameLine(), u"Z-z"_s);
        // A refresh that fails says so and keeps the cards it has.
        fx->body = R"({"statusCode":500,"statusText":"维护中"})";
        panel->findChild<Pressable *>(u"recentRefresh"_s)->press();
        QTRY_COMPARE(fx->toasts(), QStringList{u"error:维护中"_s});
        QCOMPARE(panel->cards()->count(), 1);
    }

    void hostileReplies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cards");
        QTest::addColumn<QString>("told");
        addHostileReplyRows();
    }
    void hostileReplies() {
        QFETCH(QByteArray, body);
        QFETCH(int, cards);
        fx->body = body;
        show();
        QCOMPARE(panel->cards()->count(), cards);
        // 10,000 lines still count as 10,000, but at most 20 of them may have widgets.
        QVERIFY2(panel->cards()->items().size() <= 20, "cards out of view were made");
        QFETCH(QString, told);
        QCOMPARE(fx->toasts(), told.isEmpty() ? QStringList() : QStringList{told});
        QCOMPARE(fx->feedback.events.contains(QStringLiteral("login")),
                 told.startsWith(u"info:用户信息已过期"_s));
        // A megabyte name has to be cut for display.
        if (cards > 0)
            QVERIFY(card(0)->nameLine().size() < 300);
    }

    // Tab walks the sideways row to its last card, and the wheel turns it.
    void keyboardAndWheelReachEveryCard() {
        fx->body = LinesFixture::reply(LinesFixture::manyLines(60));
        show();
        // Tab moves the focus as a user sees it only in an active window.
        panel->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(panel.get()));
        card(0)->setFocus();
        // From card 0, 59 presses reach index 59, which is L60-R. Each key goes to whatever has
        // the focus, so the row must create and scroll to the next card before the following
        // press.
        for (int i = 1; i < 60; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            auto *focused = qobject_cast<RecentCard *>(QApplication::focusWidget());
            QVERIFY2(focused, qPrintable(u"Tab %1 left the cards"_s.arg(i)));
            QCOMPARE(focused->accessibleName(), u"L%1-R"_s.arg(i + 1));
        }
        // The limit holds after the walk too, so cards left behind are released and do not pile
        // up.
        QVERIFY(panel->cards()->items().size() <= 20);
        auto *bar = panel->findChild<QScrollArea *>()->horizontalScrollBar();
        const int before = bar->value();
        // A vertical delta of +120 is one notch away from the user and must turn the row back
        // towards its start. After the Tabs it stands at the far end, so there is room to move.
        QWheelEvent wheel(QPointF(50, 50), panel->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(panel->findChild<QScrollArea *>()->viewport(), &wheel);
        QVERIFY(bar->value() < before);
    }

    // A card copied from a record without an id cannot be connected to later: it is not selected.
    // An id above 2^53 is no double: the one stored is the service's, and it highlights its card again.
    void idAbove2p53StaysExact() {
        // Above 2^53, which is 9007199254740992, a double cannot hold each integer; near this id
        // its values are 256 apart. A pass through a double would therefore change the last digits
        // of the stored text.
        const qint64 id = 1412345678901234567;
        fx->body = LinesFixture::reply(
            QJsonArray{LinesFixture::line(1, u"A"_s, u"a"_s), LinesFixture::line(id, u"B"_s, u"b"_s)});
        show();
        card(1)->press();
        QTRY_COMPARE(fx->store->values().value(StoreKeys::kDefLineId), u"1412345678901234567"_s);
        QCOMPARE(highlighted(), QList<int>{1});
        // A new panel that starts from the stored text checks the way back, from text to the
        // matching card.
        panel.reset();
        show(u"1412345678901234567"_s);
        QCOMPARE(highlighted(), QList<int>{1});
    }

    void cardWithoutIdIsNotSelected() {
        QJsonObject noId = LinesFixture::line(1, u"A"_s, u"a"_s);
        noId.remove(u"id"_s);
        QJsonObject numberName = LinesFixture::line(2, u"B"_s, u"b"_s);
        // A name sent as a number is shown as its digits, so this card must read 5-b.
        numberName.insert(u"lineName"_s, 5);
        fx->body = LinesFixture::reply(QJsonArray{noId, numberName});
        show();
        card(0)->press();
        QCOMPARE(fx->toasts(), QStringList{u"error:线路信息不完整，无法选择"_s});
        QVERIFY(highlighted().isEmpty());
        QCOMPARE(card(1)->nameLine(), u"5-b"_s);
        QTest::qWait(20);
        // show() was given no id, so an empty store means the refused tap wrote nothing at all.
        QVERIFY(fx->store->values().isEmpty());
    }
};

QTEST_MAIN(TstRecentConnection)
#include "tst_recentconnection.moc"
