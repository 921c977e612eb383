/*
 * Drives the account panel against a canned HTTP service and a host that records toasts,
 * questions, login requests and opened addresses. Replies are set up first, because the panel asks
 * for its figures once it is shown; a case then waits for the requests to be counted and answered
 * before it reads labels or dialogs. The cases expect the due date to be asked first and the
 * traffic after a good answer, so silencing the due date keeps the first texts in place while
 * resetting or recharging is tested. Service and host are made anew for each case and each table
 * row.
 */
#include "../store/StoreTestKit.h"
#include "core/common/AppCommon.h"
#include "core/store/StoreKeys.h"
#include "ui/kit/BottomSheet.h"
#include "ui/kit/MessageDialog.h"
#include "ui/screens/account/UserTime.h"
#include "ui/screens/store/VPNPackagePage.h"

#include <QAccessible>
#include <QFrame>
#include <QJsonArray>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
// The paths the panel is expected to call; the canned service keeps its replies and its request
// counts by these.
const QByteArray kDue = "/ssr-user/dueDateTime";
const QByteArray kTraffic = "/ssr-user/getTraffic";
const QByteArray kPrice = "/ssr-pay-order/getResetLlAmount";
const QByteArray kReset = "/ssr-pay-order/recharge2/4";

} // namespace

class TstUserTime : public QObject {
    Q_OBJECT

    std::unique_ptr<CannedService> service;
    // Dropped before the service in cleanup(), so the panel is gone before the server it talks to.
    std::unique_ptr<ScreenHost> host;

    // The panel may be used until cleanup() drops the host; no case deletes it itself.
    UserTime *showPanel() { return host->place(new UserTime); }
    // `count` is the total since init(), not the number of new requests: a second refresh waits
    // for 2. If a check in here fails, it returns from this helper alone, and the calling case
    // goes on to its own checks.
    void waitForRequests(const QByteArray &path, qsizetype count) {
        QTRY_COMPARE(service->count(path), count);
        QVERIFY(host->settle(*service));
    }

private slots:
    // Request counts, replies and recorded events start empty for each row, so a row can compare
    // them with absolute numbers.
    void init() {
        service = std::make_unique<CannedService>();
        host = std::make_unique<ScreenHost>();
    }
    void cleanup() {
        host.reset();
        service.reset();
    }

    void beforeAnyReply() {
        // The request arrives but gets no answer, which holds the panel in its first state for as
        // long as the case looks at it.
        service->silence(kDue);
        UserTime *panel = showPanel();
        QTRY_COMPARE(service->count(kDue), 1);
        QCOMPARE(labelText(panel, u"statusLine"_s), u"获取中...后到期，0天后重置流量"_s);
        QCOMPARE(labelText(panel, u"trafficLine"_s), u"已用 0 GB / 总计 0 GB"_s);
    }

    // The service's values are shown as they come, without being checked or converted into
    // numbers; the rows pin down what each JSON type turns into.
    void figuresAsTheServiceSendsThem_data() {
        QTest::addColumn<QJsonValue>("due");
        QTest::addColumn<QJsonValue>("traffic");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("line");
        const QJsonObject figures{{u"used"_s, 1.5}, {u"total"_s, 100}, {u"resetDay"_s, 12}};
        QTest::newRow("running") << QJsonValue(u"2027-01-31 10:00:00"_s) << QJsonValue(figures)
                                 << u"2027-01-31 10:00:00后到期，12天后重置流量"_s
                                 << u"已用 1.5 GB / 总计 100 GB"_s;
        // This one text stands for a state and not for a date: it replaces the whole status line,
        // and the 12 days to the reset are not shown.
        QTest::newRow("expired") << QJsonValue(u"已过期"_s) << QJsonValue(figures)
                                 << u"已过期，请充值后使用！"_s << u"已用 1.5 GB / 总计 100 GB"_s;
        // Texts are passed through untouched: "1e3" stays "1e3" and does not become 1000.
        QTest::newRow("figures as texts")
            << QJsonValue(u"明天"_s)
            << QJsonValue(
                   QJsonObject{{u"used"_s, u"0.25"_s}, {u"total"_s, u"1e3"_s}, {u"resetDay"_s, u"3"_s}})
            << u"明天后到期，3天后重置流量"_s << u"已用 0.25 GB / 总计 1e3 GB"_s;
        // A missing key leaves its place empty. It shows neither the 0 of the first state nor the
        // word "undefined", hence the two spaces before the last GB.
        QTest::newRow("missing keys") << QJsonValue(u"明天"_s) << QJsonValue(QJsonObject{{u"used"_s, 2}})
                                      << u"明天后到期，天后重置流量"_s << u"已用 2 GB / 总计  GB"_s;
        // Objects, lists and null turn into nothing, while a boolean is written out: resetDay true
        // gives "true天后重置流量".
        QTest::newRow("wrong types") << QJsonValue(QJsonObject{{u"at"_s, 1}})
                                     << QJsonValue(QJsonObject{{u"used"_s, QJsonArray{1}},
                                                               {u"total"_s, QJsonValue::Null},
                                                               {u"resetDay"_s, true}})
                                     << u"后到期，true天后重置流量"_s << u"已用  GB / 总计  GB"_s;
        // A list in place of the object acts like an object without keys, so the figures are
        // emptied and not kept.
        QTest::newRow("traffic a list") << QJsonValue(u"明天"_s) << QJsonValue(QJsonArray{1, 2})
                                        << u"明天后到期，天后重置流量"_s << u"已用  GB / 总计  GB"_s;
    }
    void figuresAsTheServiceSendsThem() {
        QFETCH(QJsonValue, due);
        QFETCH(QJsonValue, traffic);
        QFETCH(QString, status);
        QFETCH(QString, line);
        // The replies have to be in place before the panel is shown, since showing it sends the
        // first request.
        service->onOk(kDue, due);
        service->onOk(kTraffic, traffic);
        UserTime *panel = showPanel();
        waitForRequests(kTraffic, 1);
        QTRY_COMPARE(labelText(panel, u"statusLine"_s), status);
        QTRY_COMPARE(labelText(panel, u"trafficLine"_s), line);
        // A good refresh is silent.
        QVERIFY(host->toasts().isEmpty());
    }

    // Failures keep what the panel showed, without a word.
    void failuresChangeNothing_data() {
        QTest::addColumn<QByteArray>("due");
        QTest::addColumn<QByteArray>("traffic");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("line");
        const QByteArray ok = CannedService::envelope(u"明天"_s);
        const QString initialLine = u"已用 0 GB / 总计 0 GB"_s;
        QTest::newRow("due 500") << CannedService::envelope({}, 500, u"x"_s) << QByteArray()
                                 << u"获取中...后到期，0天后重置流量"_s << initialLine;
        QTest::newRow("due not JSON")
            << "<html>"_ba << QByteArray() << u"获取中...后到期，0天后重置流量"_s << initialLine;
        // The two lines fail separately: the due date that did arrive is shown, and the traffic
        // keeps its zeros.
        QTest::newRow("traffic 500") << ok << CannedService::envelope({}, 500, u"x"_s)
                                     << u"明天后到期，0天后重置流量"_s << initialLine;
        QTest::newRow("traffic not JSON") << ok << "{"_ba << u"明天后到期，0天后重置流量"_s << initialLine;
    }
    void failuresChangeNothing() {
        QFETCH(QByteArray, due);
        QFETCH(QByteArray, traffic);
        QFETCH(QString, status);
        QFETCH(QString, line);
        service->on(kDue, due);
        if (!traffic.isEmpty())
            service->on(kTraffic, traffic);
        UserTime *panel = showPanel();
        waitForRequests(kDue, 1);
        // Waiting for a traffic request in the other rows would run into the timeout, as the
        // failed due date brings none that the case could count on.
        if (!traffic.isEmpty())
            waitForRequests(kTraffic, 1);
        QCOMPARE(labelText(panel, u"statusLine"_s), status);
        QCOMPARE(labelText(panel, u"trafficLine"_s), line);
        QVERIFY(host->toasts().isEmpty());
        QVERIFY(!host->layer<MessageDialog>());
    }

    void refreshIconFetchesAgain() {
        service->onOk(kDue, u"明天"_s);
        service->onOk(kTraffic, QJsonObject{{u"used"_s, 1}, {u"total"_s, 100}, {u"resetDay"_s, 5}});
        UserTime *panel = showPanel();
        waitForRequests(kTraffic, 1);
        // Changed after the first answers have been taken, so the new texts can come from the
        // second fetch alone.
        service->onOk(kDue, u"后天"_s);
        service->onOk(kTraffic, QJsonObject{{u"used"_s, 0}, {u"total"_s, 100}, {u"resetDay"_s, 30}});
        auto *icon = panel->findChild<QWidget *>(u"refreshIcon"_s);
        // Pressed through the accessibility interface, as a screen reader would do it: an icon
        // without a name, the role of a button or a press action would fail here although a mouse
        // click might work.
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(icon);
        QCOMPARE(reader->text(QAccessible::Name), u"刷新"_s);
        QCOMPARE(reader->role(), QAccessible::Button);
        reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        waitForRequests(kTraffic, 2);
        QTRY_COMPARE(labelText(panel, u"statusLine"_s), u"后天后到期，30天后重置流量"_s);
        QCOMPARE(labelText(panel, u"trafficLine"_s), u"已用 0 GB / 总计 100 GB"_s);
    }

    // The expired-login dialog leads to the login screen through the application's one way there and,
    // unlike the shared handler, keeps the token.
    void expiredLogin_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        // 440 and 401 both mean an expired login, whichever of the three requests meets them.
        QTest::newRow("due date 440") << kDue << 440;
        QTest::newRow("due date 401") << kDue << 401;
        QTest::newRow("traffic 440") << kTraffic << 440;
        QTest::newRow("price 401") << kPrice << 401;
    }
    void expiredLogin() {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        // Stored first, so that its survival can be checked at the end.
        AppCommon::setStorage(StoreKeys::kUserToken, u"tok-1"_s);
        service->onOk(kDue, u"明天"_s);
        // Comes after the good due date, so in the rows for that path it takes its place; in the
        // others the due date still succeeds and leads on to the traffic.
        service->on(path, CannedService::envelope({}, status, u"expired"_s));
        UserTime *panel = showPanel();
        // The price is not asked for when the panel is shown, just when a reset is requested.
        if (path == kPrice)
            panel->resetLl();
        MessageDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = host->layer<MessageDialog>()) && dialog->isVisible());
        QCOMPARE(dialog->findChild<QLabel *>(u"dialogTitle"_s)->text(), u"登录信息已过期"_s);
        QVERIFY(dialog->findChild<QLabel *>(u"dialogIcon"_s));
        // A second 440 while the dialog is up does not stack another.
        panel->getTime();
        // One request from showing the panel and one from getTime(). All answers are then awaited,
        // so a second dialog would have had its chance to appear before they are counted.
        QTRY_COMPARE(service->count(kDue), 2);
        QVERIFY(host->settle(*service));
        QCOMPARE(host->window->findChildren<MessageDialog *>().size(), 1);

        // The dialog by itself leads nowhere; the way to the login screen is taken when it is
        // confirmed, and then once.
        QVERIFY(!host->feedback.events.contains(u"login"_s));
        dialog->confirmButton()->click();
        QTRY_COMPARE(host->feedback.events.count(u"login"_s), 1);
        std::optional<QString> token;
        // A flag of its own, because an empty optional is also a valid answer: waiting for the
        // token itself could not tell "no token" from "not read yet".
        bool read = false;
        AppCommon::getStorage(StoreKeys::kUserToken, host->app, [&](std::optional<QString> v) {
            token = v;
            read = true;
        });
        QTRY_VERIFY(read);
        QCOMPARE(token, std::optional<QString>(u"tok-1"_s));
        QVERIFY(host->toasts().isEmpty());
    }

    // The price may be a number or a text, and the question shows it as it came: 5 and "7.5".
    void resetAsksThePriceFirst_data() {
        QTest::addColumn<QByteArray>("price");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("ordered");
        QTest::newRow("5, confirmed")
            << CannedService::envelope(5) << true << u"重置流量需要支付5元，确认要重置吗？"_s << true;
        QTest::newRow("5, cancelled")
            << CannedService::envelope(5) << false << u"重置流量需要支付5元，确认要重置吗？"_s << false;
        QTest::newRow("7.5 as text") << CannedService::envelope(u"7.5"_s) << true
                                     << u"重置流量需要支付7.5元，确认要重置吗？"_s << true;
    }
    void resetAsksThePriceFirst() {
        QFETCH(QByteArray, price);
        QFETCH(bool, confirm);
        QFETCH(QString, question);
        QFETCH(bool, ordered);
        // Keeps the status line at its first text, which the last check compares with.
        service->silence(kDue);
        service->on(kPrice, price);
        // A good order is answered with the address of the payment page, which the panel hands to
        // the URL opener.
        service->onOk(kReset, u"http://pay.example/reset"_s);
        // The answer the host will give to the question, so it has to be set before the click.
        host->feedback.confirmAnswer = confirm;
        UserTime *panel = showPanel();
        panel->findChild<QPushButton *>(u"resetTrafficLink"_s)->click();
        QTRY_VERIFY(host->feedback.events.contains(u"confirm:"_s + question));
        // The price is cut out of the expected question: "重置流量需要支付" is 8 characters long, and in
        // the 7.5 row "元" stands at index 11, so mid(8, 3) gives "7.5".
        QVERIFY(
            host->log.anyContains(u"申请重置流量，费用>>>"_s + question.mid(8, question.indexOf(u'元') - 8)));
        // Waits just in the rows that expect an order. For a cancelled one there is nothing to
        // wait for, and the count of 0 is checked after the service has settled.
        if (ordered)
            QTRY_COMPARE(service->count(kReset), 1);
        QVERIFY(host->settle(*service));
        QCOMPARE(service->count(kReset), ordered ? 1 : 0);
        QCOMPARE(host->opener.opened.size(), ordered ? 1 : 0);
        QVERIFY(host->toasts().isEmpty());
        QCOMPARE(labelText(panel, u"statusLine"_s), u"获取中...后到期，0天后重置流量"_s); // no refresh
    }

    // Without a known price there is nothing to ask: the failure is told and nothing is ordered.
    void resetWithoutAKnownPriceOrdersNothing_data() {
        QTest::addColumn<QByteArray>("price");
        QTest::addColumn<QString>("toast");
        // Used when the service gave no text of its own, or claimed success without a usable
        // price.
        const QString fallback = u"error:获取价格失败，请稍后再试"_s;
        // An answer that cannot be read at all has its own text, different from the fallback.
        QTest::newRow("not JSON") << "nope"_ba << u"error:未知错误"_s;
        QTest::newRow("refused with a text")
            << CannedService::envelope({}, 500, u"维护中"_s) << u"error:维护中"_s;
        QTest::newRow("refused without one") << CannedService::envelope({}, 403) << fallback;
        // From here on the service reports success with the text "ok". That text must not be shown
        // as the reason, so the fallback is expected.
        QTest::newRow("price an object")
            << CannedService::envelope(QJsonObject{{u"amount"_s, 5}}, 200, u"ok"_s) << fallback;
        QTest::newRow("price a boolean") << CannedService::envelope(true, 200, u"ok"_s) << fallback;
        QTest::newRow("price empty") << CannedService::envelope(u""_s, 200, u"ok"_s) << fallback;
        QTest::newRow("no price") << CannedService::envelope({}, 200, u"ok"_s) << fallback;
    }
    void resetWithoutAKnownPriceOrdersNothing() {
        QFETCH(QByteArray, price);
        QFETCH(QString, toast);
        service->silence(kDue);
        service->on(kPrice, price);
        // The order would succeed if it were sent, so a wrong one shows up both in the request
        // count and in the opened addresses.
        service->onOk(kReset, u"http://pay.example/reset"_s);
        UserTime *panel = showPanel();
        panel->findChild<QPushButton *>(u"resetTrafficLink"_s)->click();
        QTRY_COMPARE(service->count(kPrice), 1);
        QVERIFY(host->settle(*service));
        // The whole list is compared: exactly one toast, with nothing before or after it.
        QTRY_COMPARE(host->toasts(), QStringList{toast});
        // Gives a question that should not come a moment to appear before its absence is checked.
        QTest::qWait(20);
        QCOMPARE(host->feedback.events.filter(u"confirm:"_s), QStringList());
        QCOMPARE(service->count(kReset), 0);
        QVERIFY(host->opener.opened.isEmpty());
    }

    // Pressed again before the first answers came: only the latest answers are shown.
    void overlappingRefreshesShowTheLatest_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QJsonValue>("slow");
        QTest::addColumn<QJsonValue>("fast");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("line");
        // Equal to what the service gives by default below, so both rows end with the same two
        // lines.
        const QJsonObject traffic{{u"used"_s, 2}, {u"total"_s, 100}, {u"resetDay"_s, 9}};
        QTest::newRow("due date") << kDue << QJsonValue(u"昨天"_s) << QJsonValue(u"明天"_s)
                                  << u"明天后到期，9天后重置流量"_s << u"已用 2 GB / 总计 100 GB"_s;
        // The late answer lacks the total, so if it were taken it would change the day, the used
        // figure and the total at once.
        QTest::newRow("traffic") << kTraffic << QJsonValue(QJsonObject{{u"used"_s, 1}, {u"resetDay"_s, 3}})
                                 << QJsonValue(traffic) << u"明天后到期，9天后重置流量"_s
                                 << u"已用 2 GB / 总计 100 GB"_s;
    }
    void overlappingRefreshesShowTheLatest() {
        QFETCH(QByteArray, path);
        QFETCH(QJsonValue, slow);
        QFETCH(QJsonValue, fast);
        QFETCH(QString, status);
        QFETCH(QString, line);
        service->onOk(kDue, u"明天"_s);
        service->onOk(kTraffic, QJsonObject{{u"used"_s, 2}, {u"total"_s, 100}, {u"resetDay"_s, 9}});
        TestHttpServer::Reply late = TestHttpServer::json(CannedService::envelope(slow));
        // Holds the first answer back until well after the second one has been shown.
        late.delayMs = 300;
        service->replies.insert(path, late);
        UserTime *panel = showPanel();
        // The first request must have reached the service before the reply is replaced; otherwise
        // it would get the fast answer as well, and nothing would overlap.
        if (path == kTraffic)
            QTRY_COMPARE(service->count(kTraffic), 1);
        else
            QTRY_COMPARE(service->count(kDue), 1);
        service->onOk(path, fast);
        if (path == kTraffic)
            panel->getLl();
        else
            panel->getTime();
        QTRY_COMPARE(labelText(panel, u"statusLine"_s), status);
        QTRY_COMPARE(labelText(panel, u"trafficLine"_s), line);
        QVERIFY(host->settle(*service)); // the late answers have come too
        QTest::qWait(20);
        // The same check as before the wait: the late answer has arrived by now and must not have
        // replaced the newer one.
        QCOMPARE(labelText(panel, u"statusLine"_s), status);
        QCOMPARE(labelText(panel, u"trafficLine"_s), line);
    }

    // The question is laid out as one wrapped text: a megabyte of price would freeze the window.
    void aHugePriceIsShortenedInTheQuestion() {
        // 1 << 20 is 1,048,576 digits; the question is to keep the first 300 and end them with an
        // ellipsis (U+2026).
        const QString huge(1 << 20, u'5');
        service->silence(kDue);
        service->onOk(kPrice, huge);
        // The answer is no, so the case ends with the question and no order follows.
        host->feedback.confirmAnswer = false;
        UserTime *panel = showPanel();
        panel->resetLl();
        QTRY_VERIFY(host->feedback.events.contains(u"confirm:重置流量需要支付"_s + huge.left(300) +
                                                   QChar(0x2026) + u"元，确认要重置吗？"_s));
    }

    void resetWithAnUnpaidOrderShowsTheReminder() {
        service->silence(kDue);
        service->onOk(kPrice, 5);
        // This refusal text is a code and not a message: it must bring up the reminder dialog,
        // where another text would be told in a toast. The case sets no answer to the question and
        // so relies on the host agreeing by default.
        service->on(kReset, CannedService::envelope({}, 500, u"haveNoPayOrder"_s));
        UserTime *panel = showPanel();
        panel->resetLl();
        MessageDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = host->layer<MessageDialog>()));
        QCOMPARE(dialog->findChild<QLabel *>(u"dialogTitle"_s)->text(), u"未支付订单提醒"_s);
        QVERIFY(host->toasts().isEmpty());
        QVERIFY(host->opener.opened.isEmpty());
    }

    void rechargeOpensThePackageSheet() {
        service->silence(kDue);
        // The package list stays unanswered, so the sheet has to open without waiting for it.
        service->silence("/ssr-pay-order/goodList");
        UserTime *panel = showPanel();
        panel->findChild<QPushButton *>(u"rechargeButton"_s)->click();
        BottomSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = host->layer<BottomSheet>()) && sheet->isVisible());
        // The sheet is a general container, so its content is checked to be the package page.
        QVERIFY(qobject_cast<VPNPackagePage *>(sheet->content()));
    }

    void coloursOfBothLooks_data() {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QColor>("status");
        QTest::addColumn<QColor>("traffic");
        QTest::addColumn<QColor>("heading");
        QTest::addColumn<QColor>("card");
        QTest::newRow("connected") << true << QColor(Qt::black) << QColor(Qt::black)
                                   << QColor(0x2D, 0x2D, 0x2D) << QColor(Qt::white);
        QTest::newRow("disconnected") << false << QColor(0xFB, 0xD0, 0x33) << QColor(Qt::white)
                                      << QColor(0xBD, 0xBD, 0xBD) << QColor(0x37, 0x37, 0x37);
    }
    void coloursOfBothLooks() {
        QFETCH(bool, connected);
        QFETCH(QColor, status);
        QFETCH(QColor, traffic);
        QFETCH(QColor, heading);
        QFETCH(QColor, card);
        service->silence(kDue);
        UserTime *panel = showPanel();
        // Set to the opposite first, so the second call is a real change in both rows, whatever
        // look the panel starts with.
        panel->setConnected(!connected);
        panel->setConnected(connected);
        QCOMPARE(panel->findChild<QLabel *>(u"statusLine"_s)->palette().color(QPalette::WindowText), status);
        QCOMPARE(panel->findChild<QLabel *>(u"trafficLine"_s)->palette().color(QPalette::WindowText),
                 traffic);
        QCOMPARE(panel->findChild<QLabel *>(u"accountHeading"_s)->palette().color(QPalette::WindowText),
                 heading);
        auto *cardFrame = panel->findChild<QFrame *>(u"accountCard"_s);
        QCOMPARE(cardFrame->height(), 90);
        // 420 wide: the card is 60 narrower than the 480 of the window.
        QCOMPARE(cardFrame->width(), 480 - 60);
        const QImage picture = cardFrame->grab().toImage();
        // Reads the card's colour as painted, not from a palette. At a scale of 1 the picture is
        // 420 by 90, so the pixel is at x 390, y 20, in the upper right part of the card.
        QCOMPARE(picture.pixelColor(picture.width() - 30, picture.height() / 2 - 25), card);
    }

    // Replies that are huge, of the wrong shape or not an answer at all. The rows name no expected
    // texts; the case checks limits that hold for each of them.
    void hostileReplies_data() {
        QTest::addColumn<QByteArray>("due");
        QTest::addColumn<QByteArray>("traffic");
        // 1,048,576 characters, each of them three bytes in UTF-8.
        const QString huge(1 << 20, u'时');
        QTest::newRow("1 MB texts") << CannedService::envelope(huge)
                                    << CannedService::envelope(
                                           QJsonObject{{u"used"_s, huge}, {u"total"_s, huge}});
        QTest::newRow("data a list") << CannedService::envelope(QJsonArray{1}) << CannedService::envelope(3);
        QTest::newRow("empty bodies") << QByteArray() << QByteArray("null");
        // The status code is a text in the first reply, and the status text is a number in the
        // second, so neither field can be relied on to have its usual type.
        QTest::newRow("statusCode a text") << R"({"statusCode":"200","data":"x"})"_ba
                                           << R"({"statusCode":200,"statusText":5,"data":{}})"_ba;
    }
    void hostileReplies() {
        QFETCH(QByteArray, due);
        QFETCH(QByteArray, traffic);
        service->on(kDue, due);
        service->on(kTraffic, traffic);
        UserTime *panel = showPanel();
        // Waits for the due date alone, since whether the traffic is asked for depends on how the
        // panel takes that answer.
        waitForRequests(kDue, 1);
        QTest::qWait(100); // a traffic request may follow
        QVERIFY(host->settle(*service));
        // The long due date must be cut before it reaches the label; uncut, the line would hold
        // over a million characters.
        QVERIFY(labelText(panel, u"statusLine"_s).size() < 400);
        QVERIFY(!labelText(panel, u"statusLine"_s).contains(u"null"_s));
        QVERIFY(!labelText(panel, u"trafficLine"_s).contains(u"null"_s));
        // Forces layout and painting of whatever the labels now hold, so a text too heavy to draw
        // or a crash while painting shows up here.
        panel->grab();
        QVERIFY(host->toasts().isEmpty());
        QVERIFY(!host->layer<MessageDialog>());
    }
};

QTEST_MAIN(TstUserTime)
#include "tst_usertime.moc"
