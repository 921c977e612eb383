/*
 * Drives the package sheet through a canned service and a hosted app, from the list request to the
 * opened payment address. Tests that need a certain reply register it first, then call openPage(),
 * which opens the sheet and returns once the list request is answered. They then press cards or
 * the buy button and compare the page's labels, the opened addresses, the toasts and the recorded
 * feedback events. The service and host are rebuilt for every test, so replies, counts and toasts
 * never carry over.
 */
#include "StoreTestKit.h"
#include "ui/kit/BottomSheet.h"
#include "ui/kit/MessageDialog.h"
#include "ui/screens/store/PackageCard.h"
#include "ui/screens/store/VPNPackagePage.h"

#include <QAccessible>
#include <QJsonArray>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
// Name, amount and description are raw JSON values, so a test can also put a list, an object or
// null where text or a number belongs.
QJsonObject package(const QJsonValue &name, const QJsonValue &amount, const QJsonValue &desc, int id = 0) {
    return {{u"id"_s, id}, {u"name"_s, name}, {u"amount"_s, amount}, {u"desc"_s, desc}};
}

// The ids run from 11 to 15 and so differ from the list positions. An order for the third package
// at recharge2/3 therefore follows from index 2 plus 1, not from its id 13.
QJsonArray fivePackages() {
    return {package(u"月卡"_s, 30, u"新用户专享"_s, 11), package(u"季卡"_s, 9.9, u"限时已优惠20元"_s, 12),
            package(u"年卡"_s, 298, u"已优惠"_s, 13), package(u"四"_s, 1, u""_s, 14),
            package(u"五"_s, 2, u""_s, 15)};
}

} // namespace

class TstVpnPackagePage : public QObject {
    Q_OBJECT

    std::unique_ptr<CannedService> service;
    // Declared after the service, so it is also destroyed first should cleanup() not have run.
    std::unique_ptr<ScreenHost> host;

    // Opens the sheet over the home screen and waits for the package list to be answered.
    VPNPackagePage *openPage() {
        VPNPackagePage::openSheet(host->app->navigator()->top());
        BottomSheet *sheet = nullptr;
        // The QtTest macros leave the enclosing function with a plain return, which does not
        // compile in a function returning a pointer. Inside a lambda, a failure is recorded and
        // ends only the lambda, so openPage() runs on and must check the pointer itself.
        [&] { QTRY_VERIFY((sheet = host->layer<BottomSheet>()) && sheet->isVisible()); }();
        if (!sheet)
            return nullptr;
        auto *page = qobject_cast<VPNPackagePage *>(sheet->content());
        // Seeing the request arrive is not enough, because the page may not have handled the reply
        // yet. settle() has to succeed too before a test may read the page.
        [&] { QTRY_COMPARE(service->count("/ssr-pay-order/goodList"), 1); }();
        [&] { QVERIFY(host->settle(*service)); }();
        return page;
    }
    PackageCard *card(VPNPackagePage *page, int i) {
        return page->findChild<PackageCard *>(u"packageCard%1"_s.arg(i));
    }
    QPushButton *buyButton(VPNPackagePage *page) { return page->findChild<QPushButton *>(u"buyButton"_s); }

private slots:
    // QtTest calls this before every test function and again before every data row, so each row
    // starts with a new service and a new app.
    void init() {
        service = std::make_unique<CannedService>();
        host = std::make_unique<ScreenHost>();
    }
    void cleanup() {
        // The host goes first, so the service still exists while the app and its screens are torn
        // down.
        host.reset();
        service.reset();
    }

    void sheetIsWhite440HighAndLoadsOnOpen() {
        service->onOk("/ssr-pay-order/goodList", fivePackages());
        VPNPackagePage *page = openPage();
        QVERIFY(page);
        BottomSheet *sheet = host->layer<BottomSheet>();
        QTRY_COMPARE(sheet->panel()->height(), 440);
        // QRect::bottom() is top + height - 1, so a panel flush with the lower edge ends at the
        // sheet's height minus 1.
        QCOMPARE(sheet->panel()->geometry().bottom(), sheet->height() - 1);
        QCOMPARE(page->grab().toImage().pixelColor(2, 2), QColor(Qt::white));
        QVERIFY(host->feedback.events.contains(u"loading:正在获取商品信息"_s));
        QVERIFY(host->toasts().isEmpty());
    }

    void fivePackagesShowTheFirstThreeAndTheThirdOrdersRecharge3() {
        service->onOk("/ssr-pay-order/goodList", fivePackages());
        // Only the address for order number 3 gets a payment page here, so ordering any other
        // package would not open the expected link.
        service->onOk("/ssr-pay-order/recharge2/3", u"http://pay.example/p/3"_s);
        VPNPackagePage *page = openPage();
        QTRY_COMPARE(labelText(card(page, 0), u"packageName"_s), u"月卡"_s);
        QCOMPARE(labelText(card(page, 1), u"packageAmount"_s), u"9.9"_s);
        QCOMPARE(labelText(card(page, 2), u"packageName"_s), u"年卡"_s);
        // Five packages were sent, but the page holds three cards; the fourth and fifth have none.
        QCOMPARE(page->findChildren<PackageCard *>().size(), 3);
        // The first package is selected without a press, so its amount of 30 is on the button at
        // once.
        QCOMPARE(buyButton(page)->text(), u"立即以30元充值"_s);

        card(page, 2)->press();
        QCOMPARE(buyButton(page)->text(), u"立即以298元充值"_s);
        buyButton(page)->click();
        QTRY_COMPARE(host->opener.opened, QList<QUrl>{QUrl(u"http://pay.example/p/3"_s)});
        QVERIFY(host->feedback.events.contains(u"loading:正在创建订单..."_s));
        QVERIFY(host->toasts().isEmpty());
        QCOMPARE(page->selectedIndex(), 2); // the order changes nothing on the page
    }

    // Selection is exclusive: pressing a card moves the description "已选择" to it and clears it on
    // the card that had it before. The button text and payAmount() follow the selected card.
    void selectionMovesTheAmountAndTheAccessibleState() {
        service->onOk("/ssr-pay-order/goodList", fivePackages());
        VPNPackagePage *page = openPage();
        QTRY_COMPARE(card(page, 0)->accessibleName(), u"月卡"_s);
        QCOMPARE(card(page, 0)->accessibleDescription(), u"已选择"_s);
        card(page, 1)->press();
        QCOMPARE(buyButton(page)->text(), u"立即以9.9元充值"_s);
        QCOMPARE(card(page, 0)->accessibleDescription(), QString());
        QCOMPARE(card(page, 1)->accessibleDescription(), u"已选择"_s);
        card(page, 0)->press();
        QCOMPARE(page->payAmount(), u"30"_s);

        // Through the screen reader's Press action, as the acceptance drives it.
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(card(page, 2));
        QCOMPARE(reader->role(), QAccessible::Button);
        // doAction() goes through the accessibility interface rather than the card's own press(),
        // so this covers a separate route to the same selection.
        reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(page->selectedIndex(), 2);
    }

    void pressingTheBadgeDoesNotSelect() {
        service->onOk("/ssr-pay-order/goodList", fivePackages());
        VPNPackagePage *page = openPage();
        QTRY_COMPARE(labelText(card(page, 1), u"packageName"_s), u"季卡"_s);
        // The badge is a child label of the card, so a click on it could reach the card as its
        // parent; the selection must stay at 0 all the same.
        QWidget *badge = card(page, 1)->findChild<QLabel *>(u"packageBadge"_s);
        QTest::mouseClick(badge, Qt::LeftButton);
        QCOMPARE(page->selectedIndex(), 0);
        // The same kind of click on the card itself does select, which shows that the check above
        // did not hold merely because clicks have no effect.
        QTest::mouseClick(card(page, 1), Qt::LeftButton, {}, QPoint(55, 20));
        QCOMPARE(page->selectedIndex(), 1);
    }

    void discountIsHighlightedAnywhereInTheText_data() {
        QTest::addColumn<QString>("desc");
        QTest::addColumn<bool>("highlighted");
        QTest::newRow("alone") << u"已优惠"_s << true;
        QTest::newRow("inside a longer text") << u"限时已优惠20元"_s << true;
        QTest::newRow("without it") << u"新用户专享"_s << false;
        // The highlight needs the full "已优惠"; "优惠" alone lacks the first character and stays
        // plain.
        QTest::newRow("only part of it") << u"优惠"_s << false;
    }
    void discountIsHighlightedAnywhereInTheText() {
        QFETCH(QString, desc);
        QFETCH(bool, highlighted);
        service->onOk("/ssr-pay-order/goodList", QJsonArray{package(u"a"_s, 1, desc)});
        VPNPackagePage *page = openPage();
        auto *badge = card(page, 0)->findChild<QLabel *>(u"packageBadge"_s);
        // Waiting for the badge text ensures the list has been applied before the font and colour
        // are read.
        QTRY_COMPARE(badge->text(), desc);
        QCOMPARE(badge->font().bold(), highlighted);
        QCOMPARE(badge->palette().color(QPalette::WindowText),
                 highlighted ? QColor(0xF4, 0x43, 0x36) : QColor(0x46, 0x30, 0x14));
    }

    // No packages: the page keeps its first state, cards cannot be selected and the buy button orders 1. A
    // failed request is told: the first state is not what is on sale.
    void aFailedListKeepsTen_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("500") << R"({"statusCode":500,"statusText":"维护中"})"_ba
                             << QStringList{u"error:维护中"_s};
        QTest::newRow("not JSON") << "<html>502</html>"_ba << QStringList{u"error:未知错误"_s};
        // A successful reply without a usable list is not an error: the page keeps its first state
        // and shows no toast. The next row, with an object as data, expects the same.
        QTest::newRow("empty list") << R"({"statusCode":200,"data":[]})"_ba << QStringList{};
        QTest::newRow("data an object") << R"({"statusCode":200,"data":{"name":"x"}})"_ba << QStringList{};
        // The status must be a JSON number. The text "200" counts as a failure even though the
        // list beside it has an entry.
        QTest::newRow("statusCode a text")
            << R"({"statusCode":"200","data":[{"name":"x"}]})"_ba << QStringList{u"error:未知错误"_s};
    }
    void aFailedListKeepsTen() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, toasts);
        service->on("/ssr-pay-order/goodList", body);
        // With no package loaded the selection is index 0, so the order number is 0 + 1 = 1.
        service->onOk("/ssr-pay-order/recharge2/1", u"http://pay.example/p/1"_s);
        VPNPackagePage *page = openPage();
        QCOMPARE(buyButton(page)->text(), u"立即以10元充值"_s);
        QCOMPARE(labelText(card(page, 0), u"packageCurrency"_s), u"¥"_s);
        // Without packages the press has no effect: the index stays 0 and the button keeps its 10.
        card(page, 1)->press();
        QCOMPARE(page->selectedIndex(), 0);
        QCOMPARE(buyButton(page)->text(), u"立即以10元充值"_s);
        buyButton(page)->click();
        QTRY_COMPARE(service->count("/ssr-pay-order/recharge2/1"), 1);
        QCOMPARE(host->toasts(), toasts);
    }

    // Status 440 on the list request takes the session-expired route: one login event and one info
    // toast, without the service's own text "过期".
    void anExpiredSessionWhileLoadingLeadsToLogin() {
        service->on("/ssr-pay-order/goodList", CannedService::envelope({}, 440, u"过期"_s));
        openPage();
        QTRY_COMPARE(host->feedback.events.count(u"login"_s), 1);
        QCOMPARE(host->toasts(), QStringList{u"info:用户信息已过期，请重新登录！"_s});
    }

    void aCardWithoutAPackageIsEmptyAndCannotBeSelected() {
        service->onOk("/ssr-pay-order/goodList",
                      QJsonArray{package(u"月卡"_s, 30, u""_s), package(u"季卡"_s, 80, u""_s)});
        VPNPackagePage *page = openPage();
        QTRY_COMPARE(labelText(card(page, 1), u"packageName"_s), u"季卡"_s);
        card(page, 1)->press();
        QCOMPARE(page->payAmount(), u"80"_s);
        // Two packages leave the third card without one. It stays in the page but is disabled,
        // with its currency sign hidden and its name empty.
        PackageCard *missing = card(page, 2);
        QVERIFY(!missing->isEnabled());
        QVERIFY(!missing->findChild<QLabel *>(u"packageCurrency"_s)->isVisible());
        QCOMPARE(labelText(missing, u"packageName"_s), QString());
        // Both routes are tried, the direct call and the mouse, because each could select on its
        // own; index 1 and its 80 must survive both.
        missing->press();
        QTest::mouseClick(missing, Qt::LeftButton);
        QCOMPARE(page->selectedIndex(), 1);
        QCOMPARE(buyButton(page)->text(), u"立即以80元充值"_s);
    }

    // The one order hand-off, as the sheet, the traffic reset and the coupons use it.
    void orderHandOff_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QStringList>("toasts");
        // True where the reply must bring up the unpaid-order dialog; in such a row no toast and
        // no opened address are expected.
        QTest::addColumn<bool>("unpaidDialog");
        const QByteArray https = CannedService::envelope(u"https://pay.example/p?o=1&s=2"_s);
        QTest::newRow("payment page")
            << https << u"https://pay.example/p?o=1&s=2"_s << QStringList() << false;
        // The status is the same 500 as in the next row; only the text "haveNoPayOrder" makes it a
        // dialog instead of an error toast.
        QTest::newRow("unpaid order")
            << CannedService::envelope({}, 500, u"haveNoPayOrder"_s) << QString() << QStringList() << true;
        QTest::newRow("other refusal") << CannedService::envelope({}, 500, u"商品不存在"_s) << QString()
                                       << QStringList{u"error:商品不存在"_s} << false;
        QTest::newRow("not JSON") << "oops"_ba << QString() << QStringList{u"error:未知错误"_s} << false;
        // An address is opened only if its scheme is acceptable: http and https pass in these
        // tests, while file and javascript end in the invalid-address toast.
        QTest::newRow("local file") << CannedService::envelope(u"file:///etc/passwd"_s) << QString()
                                    << QStringList{u"error:支付地址无效"_s} << false;
        QTest::newRow("program scheme") << CannedService::envelope(u"javascript:alert(1)"_s) << QString()
                                        << QStringList{u"error:支付地址无效"_s} << false;
        QTest::newRow("data an object") << CannedService::envelope(QJsonObject{{u"url"_s, u"http://x"_s}})
                                        << QString() << QStringList{u"error:支付地址无效"_s} << false;
        QTest::newRow("no data") << CannedService::envelope({}) << QString()
                                 << QStringList{u"error:支付地址无效"_s} << false;
        // An expired session ends as everywhere: the login screen, not a toast of the service's text.
        QTest::newRow("session expired 401") << CannedService::envelope({}, 401, u"过期"_s) << QString()
                                             << QStringList{u"info:用户信息已过期，请重新登录！"_s} << false;
        QTest::newRow("session expired 440") << CannedService::envelope({}, 440, u"过期"_s) << QString()
                                             << QStringList{u"info:用户信息已过期，请重新登录！"_s} << false;
    }
    void orderHandOff() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, opened);
        QFETCH(QStringList, toasts);
        QFETCH(bool, unpaidDialog);
        service->onOk("/ssr-pay-order/goodList", fivePackages());
        service->on("/ssr-pay-order/recharge2/1", reply);
        VPNPackagePage *page = openPage();
        buyButton(page)->click();
        QTRY_COMPARE(service->count("/ssr-pay-order/recharge2/1"), 1);
        // Several rows expect that nothing opens or no dialog appears. Such a check means
        // something only after the reply has been handled, not just after the request was counted.
        QVERIFY(host->settle(*service));
        QCOMPARE(host->opener.opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
        QCOMPARE(host->toasts(), toasts);
        // Login is expected exactly in the rows whose first toast is the expiry notice. value(0)
        // gives an empty string for an empty list, so rows without toasts need no special case.
        QCOMPARE(host->feedback.events.contains(u"login"_s),
                 toasts.value(0).startsWith(u"info:用户信息已过期"_s));
        MessageDialog *dialog = host->layer<MessageDialog>();
        QCOMPARE(dialog != nullptr, unpaidDialog);
        if (dialog) {
            QCOMPARE(dialog->findChild<QLabel *>(u"dialogTitle"_s)->text(), u"未支付订单提醒"_s);
            QCOMPARE(dialog->findChild<QLabel *>(u"dialogMessage"_s)->text(),
                     u"您有未支付的订单，请稍后再试或将其取消。"_s);
            QCOMPARE(dialog->confirmButton()->text(), u"查看"_s);
            // The dialog offers a single choice, so there must be no cancel button at all.
            QVERIFY(!dialog->cancelButton());
            dialog->confirmButton()->click();
            QTRY_VERIFY(!host->layer<MessageDialog>());
            QVERIFY(host->layer<BottomSheet>()); // only the dialog closes
        }
    }

    // Replies no service should send: the sheet shows what it can and never a toast.
    void hostileLists_data() {
        QTest::addColumn<QJsonArray>("list");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("button");
        // A list, an object or null yields empty text. The button takes its amount from the
        // selected first package, hence "立即以元充值" with nothing between the words.
        QTest::newRow("wrong types") << QJsonArray{package(QJsonArray{1}, QJsonObject{}, 3),
                                                   package(QJsonValue::Null, true, QJsonValue::Null)}
                                     << QStringList{QString(), QString(), QString()} << u"立即以元充值"_s;
        // Entries that are not objects still count as packages with empty fields. The list is not
        // treated as empty, so the button loses its initial 10.
        QTest::newRow("records not objects")
            << QJsonArray{1, u"月卡"_s, QJsonValue::Null} << QStringList{QString(), QString(), QString()}
            << u"立即以元充值"_s;
        // The second record's name reaches its own card, while the button stays without an amount
        // because the first record is an empty object.
        QTest::newRow("missing keys") << QJsonArray{QJsonObject{}, QJsonObject{{u"name"_s, u"季卡"_s}}}
                                      << QStringList{QString(), u"季卡"_s, QString()} << u"立即以元充值"_s;
        const QString huge(1 << 20, u'优');
        // Each text has 1,048,576 characters; the card name and the amount on the button are both
        // cut to 300 plus an ellipsis.
        QTest::newRow("1 MB texts") << QJsonArray{package(huge, huge, huge)}
                                    << QStringList{huge.left(300) + QChar(0x2026), QString(), QString()}
                                    << u"立即以"_s + huge.left(300) + QChar(0x2026) + u"元充值"_s;
    }
    void hostileLists() {
        QFETCH(QJsonArray, list);
        QFETCH(QStringList, names);
        QFETCH(QString, button);
        service->onOk("/ssr-pay-order/goodList", list);
        VPNPackagePage *page = openPage();
        // The page starts with 10 on its button, so waiting for another text also waits until the
        // list has been applied; the card checks below rely on that.
        QTRY_COMPARE(buyButton(page)->text(), button);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(labelText(card(page, i), u"packageName"_s), names.at(i));
            QVERIFY(!labelText(card(page, i), u"packageAmount"_s).contains(u"null"_s));
            // The limit is the 300 kept characters plus the ellipsis, so a screen reader is not
            // handed the full text either.
            QVERIFY(card(page, i)->accessibleName().size() <= 301);
        }
        page->grab(); // paints without trouble
        QVERIFY(host->toasts().isEmpty());
    }
};

QTEST_MAIN(TstVpnPackagePage)
#include "tst_vpnpackagepage.moc"
