/*
 * Runs the coupon list screen against canned HTTP answers and checks what it shows for empty,
 * failed and good ones, and how its view builds and drops cards while the user scrolls or tabs. A
 * test first sets the answer on the service, then calls showList(), which pushes the screen and
 * waits until the answer has been handled; only then are cards, events and the log read. Every
 * test row gets a fresh service and host, and cleanup() checks that no card outlives them.
 */
#include "StoreTestKit.h"
#include "ui/kit/BottomSheet.h"
#include "ui/screens/store/CouponCard.h"
#include "ui/screens/store/CouponList.h"
#include "ui/screens/store/CouponListView.h"
#include "ui/screens/store/VPNPackagePage.h"

#include <QAccessible>
#include <QJsonArray>
#include <QPushButton>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace {
const QByteArray kList = "/ssr-coupon-user/myCouponList";

// The id is a QJsonValue so that rows can also pass text, null or a list where a number belongs.
QJsonObject coupon(const QJsonValue &goodsId, const QString &name = u"九折券"_s) {
    return {{u"discountsName"_s, name},
            {u"discountsContent"_s, u"购买季卡立减10元"_s},
            {u"loseTime"_s, u"2027-01-01 00:00:00"_s},
            {u"goodsId"_s, goodsId}};
}

// Ids run 1, 2, 3, 1 and so on, and each name carries its index, so a card can be matched to its
// place: the last of 10,000 is "券9999".
QJsonArray manyCoupons(int n) {
    QJsonArray list;
    for (int i = 0; i < n; ++i)
        list.append(coupon(i % 3 + 1, u"券%1"_s.arg(i)));
    return list;
}

} // namespace

class TstCouponList : public QObject {
    Q_OBJECT

    std::unique_ptr<CannedService> service;
    // Declared after the service, so that it is also destroyed before it, the same order as in
    // cleanup().
    std::unique_ptr<ScreenHost> host;

    // The canned answer has to be set before this call, since pushing the screen sends the
    // request.
    CouponList *showList() {
        auto *list = host->push(new CouponList);
        // On failure these macros run a bare return, which would not compile in a function that
        // returns a pointer, hence the lambdas. A failure leaves only the lambda, and the list is
        // still returned.
        [&] { QTRY_COMPARE(service->count(kList), 1); }();
        // Waiting for the request comes first, because settle() compares counts: before anything
        // is sent, 0 dismissals for 0 answers already satisfy it.
        [&] { QVERIFY(host->settle(*service)); }();
        QCoreApplication::processEvents(); // the console line is written on the next turn
        return list;
    }
    // The view keys its cards by list index, so walking the map gives them from top to bottom.
    // Only cards built at the moment are in it, so comparing its size with the number of coupons
    // suits short lists only.
    QList<CouponCard *> cardsInOrder(CouponList *list) {
        QList<CouponCard *> cards;
        for (CouponCard *card : list->listView()->cards())
            cards << card;
        return cards;
    }
    bool showsEmptyText(CouponList *list) {
        auto *empty = list->findChild<QLabel *>(u"emptyCoupons"_s);
        return empty->isVisible() && empty->text() == u"暂无优惠券"_s && !list->listView()->isVisible();
    }

private slots:
    void init() {
        service = std::make_unique<CannedService>();
        host = std::make_unique<ScreenHost>();
    }
    // Resetting the host deletes the window with its screens, so the count must be zero
    // afterwards. A card left over would also spoil the count taken in the scrolling test.
    void cleanup() {
        host.reset();
        service.reset();
        QCOMPARE(CouponCard::liveCount(), 0);
    }

    void emptyBeforeTheAnswer() {
        // The request is made but gets no answer, which holds the screen in its waiting state.
        service->silence(kList);
        CouponList *list = showList();
        QVERIFY(showsEmptyText(list));
    }

    void emptyWithoutCoupons_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty list") << CannedService::envelope(QJsonArray());
        // An object where the list belongs is read as no coupons and not as a failure, so this row
        // expects no toast and the same "[]" in the log.
        QTest::newRow("data an object") << CannedService::envelope(coupon(1));
    }
    void emptyWithoutCoupons() {
        QFETCH(QByteArray, body);
        service->on(kList, body);
        CouponList *list = showList();
        QVERIFY(showsEmptyText(list));
        QVERIFY(host->toasts().isEmpty());
        QVERIFY(host->log.anyContains(u"请求结果：[]"_s));
    }

    // A failed fetch is not "no coupons": it is told, and an expired session leads to the login screen.
    void aFailedFetchIsTold_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("events");
        // Both expiry codes lead to the same two events in this order. The service's own message
        // "过期" is not shown, unlike the message sent with the 500.
        const QStringList expired{u"info:用户信息已过期，请重新登录！"_s, u"login"_s};
        QTest::newRow("500") << CannedService::envelope({}, 500, u"维护中"_s)
                             << QStringList{u"error:维护中"_s};
        QTest::newRow("not JSON") << "<html>"_ba << QStringList{u"error:未知错误"_s};
        // 1,048,576 opening braces that are never closed, so the body can't be parsed and gives
        // the same toast as the HTML one.
        QTest::newRow("1 MB of nonsense") << QByteArray(1 << 20, '{') << QStringList{u"error:未知错误"_s};
        QTest::newRow("401") << CannedService::envelope({}, 401, u"过期"_s) << expired;
        QTest::newRow("440") << CannedService::envelope({}, 440, u"过期"_s) << expired;
    }
    void aFailedFetchIsTold() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, events);
        service->on(kList, body);
        CouponList *list = showList();
        QStringList told = host->feedback.events;
        // Closing the loading overlay is recorded as an event too. Without it the comparison
        // covers just the toasts and the step to the login screen, in order.
        told.removeAll(u"dismiss"_s);
        QCOMPARE(told, events);
        // The wording shown after a failure is left open; it just must not claim that there are no
        // coupons.
        QVERIFY(!list->findChild<QLabel *>(u"emptyCoupons"_s)->text().contains(u"暂无优惠券"_s));
        QVERIFY(list->listView()->cards().isEmpty());
    }

    void coloursByGoodsIdInTheServicesOrder_data() {
        QTest::addColumn<QJsonArray>("coupons");
        QTest::addColumn<QList<QRgb>>("colours");
        // The number 1 gives blue, 2 gives green and everything else purple. The type counts, so
        // "1" as text is purple, and nothing is rounded: 1.0 equals 1, but 2.5 does not become 2.
        const QRgb blue = 0xFFBBDEFB, green = 0xFFC8E6C9, purple = 0xFFE1BEE7;
        QTest::newRow("1, 2, 4") << QJsonArray{coupon(1), coupon(2), coupon(4)}
                                 << QList<QRgb>{blue, green, purple};
        QTest::newRow("\"1\" as text") << QJsonArray{coupon(u"1"_s)} << QList<QRgb>{purple};
        QTest::newRow("1.0 is 1") << QJsonArray{coupon(1.0), coupon(2.5)} << QList<QRgb>{blue, purple};
        QTest::newRow("missing, null, list") << QJsonArray{QJsonObject{{u"discountsName"_s, u"x"_s}},
                                                           coupon(QJsonValue::Null), coupon(QJsonArray{1})}
                                             << QList<QRgb>{purple, purple, purple};
    }
    void coloursByGoodsIdInTheServicesOrder() {
        QFETCH(QJsonArray, coupons);
        QFETCH(QList<QRgb>, colours);
        service->onOk(kList, coupons);
        CouponList *list = showList();
        // Waits for the full number of cards before taking the pointers, so the loops below work
        // on a complete list.
        QTRY_COMPARE(cardsInOrder(list).size(), colours.size());
        const QList<CouponCard *> cards = cardsInOrder(list);
        for (int i = 0; i < cards.size(); ++i) {
            QCOMPARE(cards.at(i)->record().color, colours.at(i));
            // The face really is painted in it, inside the clip.
            const QImage picture = cards.at(i)->grab().toImage();
            const QPoint inFace = cards.at(i)->faceRect().topLeft().toPoint() + QPoint(6, 60);
            // The picture is in device pixels while faceRect() is in logical ones. At a ratio of 2
            // the logical point (20, 70) is read at (40, 140).
            QCOMPARE(picture.pixelColor(inFace * picture.devicePixelRatio()),
                     QColor::fromRgba(colours.at(i)));
        }
        // Cards follow each other down the list in the service's order.
        for (int i = 1; i < cards.size(); ++i)
            QCOMPARE(cards.at(i)->y(), cards.at(i - 1)->y() + CouponCard::kHeight);
    }

    void textsAsSent_data() {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("complete") << coupon(1)
                                  << QStringList{u"九折券"_s, u"购买季卡立减10元"_s,
                                                 u"有效期至: 2027-01-01 00:00:00"_s};
        QTest::newRow("expiry unchanged")
            << QJsonObject{{u"discountsName"_s, u"a"_s}, {u"loseTime"_s, u"明年春天"_s}}
            << QStringList{u"a"_s, QString(), u"有效期至: 明年春天"_s};
        // A value of the wrong type counts as empty text, and the expiry label keeps its prefix.
        QTest::newRow("wrong types") << QJsonObject{{u"discountsName"_s, QJsonObject{}},
                                                    {u"discountsContent"_s, QJsonValue::Null},
                                                    {u"loseTime"_s, QJsonArray{}}}
                                     << QStringList{QString(), QString(), u"有效期至: "_s};
        // Title and content are cut to 300 characters plus an ellipsis, so 1,048,576 characters
        // become 301.
        const QString huge(1 << 20, u'券');
        QTest::newRow("1 MB texts") << QJsonObject{{u"discountsName"_s, huge}, {u"discountsContent"_s, huge}}
                                    << QStringList{huge.left(300) + QChar(0x2026),
                                                   huge.left(300) + QChar(0x2026), u"有效期至: "_s};
    }
    void textsAsSent() {
        QFETCH(QJsonObject, record);
        QFETCH(QStringList, texts);
        service->onOk(kList, QJsonArray{record});
        CouponList *list = showList();
        QTRY_COMPARE(cardsInOrder(list).size(), 1);
        CouponCard *card = cardsInOrder(list).constFirst();
        QCOMPARE(labelText(card, u"couponTitle"_s), texts.at(0));
        QCOMPARE(labelText(card, u"couponContent"_s), texts.at(1));
        QCOMPARE(labelText(card, u"couponExpiry"_s), texts.at(2));
        // The button's text doesn't say which coupon it belongs to, so its description carries the
        // title, in the shortened form if the title was cut.
        QCOMPARE(card->useButton()->accessibleDescription(), texts.at(0));
        QCOMPARE(card->findChild<QLabel *>(u"couponTitle"_s)->palette().color(QPalette::WindowText),
                 QColor(0x67, 0x3A, 0xB7));
        // The picture is thrown away; the call is there to make the card paint itself with these
        // texts.
        card->grab();
        QVERIFY(host->toasts().isEmpty());
    }

    void useOpensThePackageSheetOverTheList() {
        service->onOk(kList, QJsonArray{coupon(2, u"满减券"_s), coupon(4)});
        // The sheet's own request stays unanswered, so the page is checked in the state it opens
        // in.
        service->silence("/ssr-pay-order/goodList");
        CouponList *list = showList();
        QTRY_COMPARE(cardsInOrder(list).size(), 2);
        QPushButton *use = cardsInOrder(list).constFirst()->useButton();
        QCOMPARE(use->text(), u"立即使用"_s);
        QCOMPARE(use->accessibleDescription(), u"满减券"_s);
        use->click();
        BottomSheet *sheet = nullptr;
        // The lookup is part of the retried condition, so it is repeated until a sheet exists and
        // is visible, and the pointer found last is kept for the lines below.
        QTRY_VERIFY((sheet = host->layer<BottomSheet>()) && sheet->isVisible());
        auto *page = qobject_cast<VPNPackagePage *>(sheet->content());
        QVERIFY(page);
        QCOMPARE(page->selectedIndex(), 0);
        // The sheet lies over the navigator and is not pushed on it, so the list is still the top
        // screen.
        QCOMPARE(host->app->navigator()->top(), list);
        // The coupon is never sent anywhere: the sheet only asks for the packages.
        QTRY_COMPARE(service->paths(), (QList<QByteArray>{kList, "/ssr-pay-order/goodList"}));
    }

    void backControlReturnsHome() {
        service->onOk(kList, QJsonArray());
        CouponList *list = showList();
        auto *back = list->findChild<QWidget *>(u"backButton"_s);
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(back);
        QCOMPARE(reader->text(QAccessible::Name), u"返回"_s);
        reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(host->app->navigator()->top()->objectName(), u"testHome"_s);
    }

    // Ten thousand coupons: only the cards in view and a small margin exist, wherever the list is.
    void tenThousandCouponsBuildOnlyWhatIsInView() {
        service->onOk(kList, manyCoupons(10'000));
        CouponList *list = showList();
        CouponListView *view = list->listView();
        QTRY_VERIFY(view->isVisible() && !view->cards().isEmpty());
        // The division counts whole cards; the 2 allows for a card cut off at each end. If a card
        // were 130 high in a viewport of 800, 6 would fit whole with a slice above and below, so
        // 8.
        const int inView = view->viewport()->height() / CouponCard::kHeight + 2;
        const int bound = inView + 2 * CouponListView::kMarginCards;
        QScrollBar *bar = view->verticalScrollBar();
        int most = 0;
        // Moves down in about 97 jumps. The step is an integer division, so the list must be long
        // enough for a maximum of at least 97, or the step would be 0 and the loop would not end.
        for (int value = 0; value <= bar->maximum(); value += bar->maximum() / 97) {
            bar->setValue(value);
            // Cards dropped with deleteLater() stay alive until this event is delivered, and the
            // loop never gets back to the event loop by itself. Without this line they would be
            // counted as still in use.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            most = qMax(most, CouponCard::liveCount());
        }
        // The jumps may stop short of the end: with a maximum of 1005 the step is 10 and the last
        // value 1000.
        bar->setValue(bar->maximum());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(most <= bound, qPrintable(u"%1 cards alive, at most %2 expected"_s.arg(most).arg(bound)));
        QCOMPARE(view->cards().lastKey(), 9999);
        QCOMPARE(labelText(view->cards().last(), u"couponTitle"_s), u"券9999"_s);
        // The last card ends 10 above the bottom of the list.
        QCOMPARE(view->cards().last()->geometry().bottom() + 1 + 10, view->viewport()->height());
        QVERIFY(host->toasts().isEmpty());
    }

    // A clicked "立即使用" keeps the focus; scrolling away from its card must leave the list where the user
    // put it, with every card in its own place.
    void scrollingAwayFromTheFocusedCard() {
        service->onOk(kList, manyCoupons(1000));
        CouponList *list = showList();
        CouponListView *view = list->listView();
        QTRY_VERIFY(!view->cards().isEmpty());
        // A widget has the focus only while its window is active, so the window is activated
        // before the button is focused.
        host->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host->window.get()));
        view->cards().first()->useButton()->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(view->cards().first()->useButton()->hasFocus());
        QScrollBar *bar = view->verticalScrollBar();
        const int target = bar->maximum() / 2;
        bar->setValue(target);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Removing the focused card can pass the focus on to another one. If the view then
        // scrolled to that card, the value would no longer be the one set here.
        QCOMPARE(bar->value(), target);
        for (auto it = view->cards().cbegin(); it != view->cards().cend(); ++it) {
            QVERIFY(it.value()->isVisible());
            // The first card starts 10 below the top and each further one a card height lower.
            // Were a card 100 high and the target 5000, card 50 would sit at 10 + 5000 - 5000 =
            // 10.
            QCOMPARE(it.value()->y(), 10 + it.key() * CouponCard::kHeight - target);
        }
        // Card 0, which had the focus, must be gone as well and not be kept alive for it.
        QVERIFY(view->cards().firstKey() > 0);
    }

    // Tab walks the list from card to card, building the next ones as it goes.
    void keyboardReachesEveryCard() {
        service->onOk(kList, manyCoupons(30));
        CouponList *list = showList();
        CouponListView *view = list->listView();
        QTRY_VERIFY(!view->cards().isEmpty());
        view->cards().first()->useButton()->setFocus(Qt::TabFocusReason);
        for (int i = 1; i < 30; ++i) {
            // The key goes to whichever widget has the focus now, as every Tab moves it. Starting
            // on card 0, press number i has to land on card i.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCoreApplication::processEvents();
            // Relies on the button being a direct child of its card. With any other parent the
            // cast gives null and the check below reports where the walk ended.
            auto *card = qobject_cast<CouponCard *>(QApplication::focusWidget()->parentWidget());
            QVERIFY2(card, qPrintable(u"focus left the list at %1"_s.arg(i)));
            QCOMPARE(labelText(card, u"couponTitle"_s), u"券%1"_s.arg(i));
            // The focused card must lie wholly inside the viewport, so the view has to scroll
            // along with the focus.
            QVERIFY(view->viewport()->rect().contains(card->geometry()));
        }
    }
};

QTEST_MAIN(TstCouponList)
#include "tst_couponlist.moc"
