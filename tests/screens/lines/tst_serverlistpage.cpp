/*
 * Drives the server list screen against canned replies and checks the rows it makes, the request
 * it sends and what choosing a line leaves behind. A test sets the fixture's body first and then
 * calls open(), which pushes the page and returns once it has reported its lines, so a reply set
 * later is only seen after a refresh. Choosing a line is checked on four sides: the toast, the
 * navigator's depth, the event on the bus and the stored keys. The last two arrive on later turns
 * of the event loop and are polled for.
 */
#include "LinesFixture.h"
#include "LogCapture.h"

#include "core/common/EventBus.h"
#include "core/common/GlobalConfig.h"
#include "core/lines/LineSelectEvent.h"
#include "core/store/StoreKeys.h"
#include "ui/kit/Navigator.h"
#include "ui/kit/Pressable.h"
#include "ui/kit/WindowedList.h"
#include "ui/screens/lines/ServerListPage.h"
#include "ui/screens/lines/ServerListRow.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstServerListPage : public QObject {
    Q_OBJECT
private:
    // Built anew for each test, so requests, toasts and stored values start out empty.
    std::unique_ptr<LinesFixture> fx;
    std::unique_ptr<Navigator> navigator;
    // Belongs to the navigator once pushed, and is deleted when a line is chosen.
    ServerListPage *page = nullptr;
    int lineSelectEvents = 0;
    // Stands for this test as the subscriber on the global event bus.
    QObject listener;

    // Opens the page over a home stand-in and waits for its first fetch.
    void open() {
        navigator = std::make_unique<Navigator>();
        navigator->resize(480, 860);
        // This blank screen makes the page the second one, so a page that closed itself leaves a
        // depth of 1.
        navigator->push(new QWidget);
        page = new ServerListPage;
        navigator->push(page);
        // The spy records only what comes after it is made, so nothing between the push and the
        // wait may run the event loop.
        QSignalSpy shown(page, &ServerListPage::linesShown);
        navigator->show();
        QVERIFY(shown.wait(5000));
    }
    // Null when itemAt() yields no ServerListRow. The callers do not check, so ask only for rows
    // that are in view.
    ServerListRow *row(int index) { return qobject_cast<ServerListRow *>(page->rows()->itemAt(index)); }

private slots:
    void initTestCase() {
        // Subscribed once for the whole run; init() only sets the count back to 0.
        GlobalConfig::eventBus().on<LineSelectEvent>(&listener,
                                                     [this](const LineSelectEvent &) { ++lineSelectEvents; });
    }
    void init() {
        fx = std::make_unique<LinesFixture>();
        lineSelectEvents = 0;
    }
    void cleanup() {
        // The page goes first, while the fixture it works with still stands.
        navigator.reset();
        fx.reset();
    }

    void showsEveryLineAsARow() {
        fx->body = LinesFixture::reply(QJsonArray{LinesFixture::line(1, u"日本"_s, u"东京 01"_s, 12),
                                                  LinesFixture::line(2, u"德国"_s, u"法兰克福"_s, 3)});
        open();
        QCOMPARE(fx->feedback.events.value(0), u"loading:线路信息查询中..."_s);
        QCOMPARE(page->rows()->count(), 2);
        // The head count leads and the two texts follow: 12, "日本" and "东京 01" become this name.
        QCOMPARE(row(0)->accessibleName(), u"【12人】日本 - 东京 01"_s);
        QCOMPARE(row(1)->selectButton()->text(), u"选择"_s);
        // Every button reads "选择", so the description has to tell them apart; the keyboard test
        // counts rows by it.
        QCOMPARE(row(1)->selectButton()->accessibleDescription(), u"德国"_s);
        QCOMPARE(fx->server.requests().value(0).target, "/ssr/ssr-line/lines"_ba);
        // The controls without text carry their names.
        QCOMPARE(page->findChild<QWidget *>(u"backButton"_s)->accessibleName(), u"返回"_s);
        QCOMPARE(page->findChild<QWidget *>(u"refreshButton"_s)->accessibleName(), u"刷新"_s);
        // A name alone is not enough for a screen reader: the control must also report itself as a
        // button and offer a press.
        QAccessibleInterface *refresh =
            QAccessible::queryAccessibleInterface(page->findChild<QWidget *>(u"refreshButton"_s));
        QCOMPARE(refresh->role(), QAccessible::Button);
        QVERIFY(
            refresh->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }

    void hostileReplies_data() {
        // The columns must stand before the shared rows are added, in the order in which those
        // rows fill them.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cards");
        QTest::addColumn<QString>("told");
        addHostileReplyRows();
    }
    // Whatever the service sends, the page shows the lines before the first bad record, makes only the
    // rows in view, and says nothing.
    void hostileReplies() {
        QFETCH(QByteArray, body);
        QFETCH(int, rows);
        fx->body = body;
        open();
        QCOMPARE(page->rows()->count(), rows);
        // count() speaks of lines and items() of widgets, so a long reply may raise the first but
        // not the second.
        QVERIFY2(page->rows()->items().size() <= 30, "rows out of view were made");
        QFETCH(QString, told);
        // An empty "told" means no toast at all, otherwise exactly this one.
        QCOMPARE(fx->toasts(), told.isEmpty() ? QStringList() : QStringList{told});
        // The login screen is asked for exactly when the message says that the session has
        // expired.
        QCOMPARE(fx->feedback.events.contains(QStringLiteral("login")),
                 told.startsWith(u"info:用户信息已过期"_s));
        if (rows == 0)
            return;
        // What is shown is cut to a readable length; what is stored is the line as the service sent it.
        QVERIFY(row(0)->accessibleName().size() < 300);
        // Read before the click, because choosing the line closes the page and takes lines() with
        // it.
        const QString region = page->lines().at(0).name + u'-' + page->lines().at(0).cipher;
        row(0)->selectButton()->click();
        QCOMPARE(fx->toasts().size(), 1);
        QVERIFY(fx->toasts().constFirst().startsWith(u"success:已为您切换至【"_s));
        QVERIFY(fx->toasts().constFirst().size() < 300);
        QTRY_COMPARE(fx->store->values().value(StoreKeys::kDefRegion), region);
    }

    void refreshReplacesRows() {
        fx->body = LinesFixture::reply(QJsonArray{LinesFixture::line(1, u"A"_s, u"a"_s),
                                                  LinesFixture::line(2, u"B"_s, u"b"_s),
                                                  LinesFixture::line(3, u"C"_s, u"c"_s)});
        open();
        QCOMPARE(page->rows()->count(), 3);
        fx->body = LinesFixture::reply(QJsonArray{LinesFixture::line(9, u"D"_s, u"d"_s)});
        QSignalSpy shown(page, &ServerListPage::linesShown);
        page->findChild<Pressable *>(u"refreshButton"_s)->press();
        QVERIFY(shown.wait(5000));
        QCOMPARE(page->lines().size(), 1);
        QCOMPARE(page->rows()->count(), 1);
        // The widgets of the two surplus rows must be gone too, not just their lines.
        QCOMPARE(page->rows()->items().size(), 1);
        QCOMPARE(row(0)->selectButton()->accessibleDescription(), u"D"_s);
        QVERIFY(!page->rows()->items().at(0)->isHidden());
    }

    void selectStoresAnnouncesAndCloses() {
        fx->body = LinesFixture::reply(
            QJsonArray{LinesFixture::line(5, u"X"_s, u"x"_s), LinesFixture::line(12, u"A"_s, u"B"_s)});
        open();
        // Turns null when the page is deleted, which happens on a later turn than the drop in
        // depth.
        QPointer<ServerListPage> guard(page);
        row(1)->selectButton()->click();
        QCOMPARE(navigator->depth(), 1);
        QCOMPARE(fx->toasts(), QStringList{u"success:已为您切换至【A】加速节点"_s});
        QTRY_COMPARE(lineSelectEvents, 1);
        QTRY_VERIFY(!guard);
        // Name and second text are joined by a hyphen, "A" and "B" giving "A-B", while the toast
        // names only "A".
        QTRY_COMPARE(fx->store->values().value(StoreKeys::kDefRegion), u"A-B"_s);
        QCOMPARE(fx->store->values().value(StoreKeys::kDefLineId), u"12"_s);
        QCOMPARE(fx->store->values().value(StoreKeys::kDefLine), u"10.0.0.12"_s);
    }

    void backWritesNothing() {
        fx->body = LinesFixture::reply(QJsonArray{LinesFixture::line(5, u"X"_s, u"x"_s)});
        open();
        page->findChild<Pressable *>(u"backButton"_s)->press();
        QCOMPARE(navigator->depth(), 1);
        // Leaves time for a late event or store write to show up before both are said to be
        // absent.
        QTest::qWait(50);
        QCOMPARE(lineSelectEvents, 0);
        QVERIFY(fx->store->values().isEmpty());
    }

    // Tab walks from the first "选择" to the last of a long list, though only the rows in view exist.
    void keyboardReachesEveryRow() {
        fx->body = LinesFixture::reply(LinesFixture::manyLines(300));
        open();
        // Without an active window there is no focus widget to send the keys to.
        navigator->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(navigator.get()));
        row(0)->selectButton()->setFocus();
        for (int i = 1; i < 300; ++i) {
            // The key goes to whatever has the focus now, so each step depends on the one before
            // and the list must have the next row ready.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget());
            QVERIFY2(button, qPrintable(u"Tab %1 left the rows"_s.arg(i)));
            // Labels count from 1 and rows from 0: the first Tab, i = 1, lands on "L2".
            QCOMPARE(button->accessibleDescription(), u"L%1"_s.arg(i + 1));
        }
        // After 299 steps the rows left behind must not have piled up.
        QVERIFY(page->rows()->items().size() <= 40);
        // Enter on the focused "选择" picks that line.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_COMPARE(fx->store->values().value(StoreKeys::kDefLineId), u"300"_s);
    }
};

// Supplies main() with a QApplication. The .moc include below it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(TstServerListPage)
#include "tst_serverlistpage.moc"
