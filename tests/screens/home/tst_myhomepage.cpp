/*
 * Drives the home screen from outside, through presses, keys, preset dialog answers and canned
 * replies, and checks what the user sees against what the platform fakes recorded. A typical test
 * builds a HomeFixture, swaps in special fakes or replies, calls waitForHome() and then connects.
 * The order counts: the screen is built from the fixture's `platform` once the event loop runs, so
 * replaced fakes must be in place before that wait. Since much of the work finishes on the loop,
 * QTRY checks wait for results, while short fixed waits give unwanted toasts or dialogs time to
 * appear.
 */
#include "HomeFixture.h"
#include "platform/fake/FakeLocalPortCheck.h"
#include "ui/kit/Navigator.h"

#include "connection/ProxyGuard.h"
#include "platform/fake/FakeProxySettingWatch.h"

#include "core/common/BuildSettings.h"
#include "ui/kit/ActionSheet.h"
#include "ui/kit/BottomSheet.h"
#include "ui/kit/MessageDialog.h"
#include "ui/kit/Pressable.h"
#include "ui/kit/SideMenu.h"
#include "ui/kit/Style.h"
#include "ui/kit/WindowedList.h"
#include "ui/screens/account/UserTime.h"
#include "ui/screens/home/ConnectionStats.h"
#include "ui/screens/home/HomeMenu.h"
#include "ui/screens/home/HomeStyle.h"
#include "ui/screens/home/MapArea.h"
#include "ui/screens/home/PowerButton.h"
#include "ui/screens/home/SelectLocation.h"
#include "ui/screens/home/V2rayTypeSelectPage.h"
#include "ui/screens/home/WindowCloseHandler.h"
#include "ui/screens/invite/Share.h"
#include "ui/screens/lines/RecentCard.h"
#include "ui/screens/lines/RecentConnection.h"
#include "ui/screens/store/CouponList.h"
#include "ui/screens/store/VPNPackagePage.h"

#include <QAccessible>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Presses through the accessibility action, so the widget's position and whatever covers it play
// no part. QVERIFY returns from this helper alone: a null widget or one without actions fails the
// test, but the calling test runs on.
void pressByAccessibility(QWidget *w) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    QVERIFY(iface && iface->actionInterface());
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}
} // namespace

// The home screen on the real root, with the platform fakes and canned replies.
class TstMyHomePage : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test row, when the row's fixture is already destroyed. The short turn of the
    // event loop lets leftover posted events and deferred deletes finish before the next fixture
    // is built.
    void cleanup() { QTest::qWait(1); }

    void panelsTakeTheLookOfTheConnection_data() {
        QTest::addColumn<bool>("connected");
        QTest::newRow("disconnected") << false;
        QTest::newRow("connected") << true;
    }
    void panelsTakeTheLookOfTheConnection() {
        // This one flag turns the expected values below: a connected row expects the stats row
        // instead of the line picker, and the two map colours change places.
        QFETCH(bool, connected);
        HomeFixture f;
        QVERIFY(f.waitForHome());
        MyHomePage *home = f.home();
        if (connected)
            QVERIFY(f.connectHome());
        auto *power = home->findChild<PowerButton *>();
        auto *stats = home->findChild<ConnectionStats *>();
        auto *select = home->findChild<SelectLocation *>();
        auto *scroll = home->findChild<QScrollArea *>(u"homeScroll"_s);
        QCOMPARE(power->accessibleName(), u"加速开关"_s);
        // The button's name is the same in both states; the state is carried by the description,
        // which is what a screen reader user has to go by.
        QCOMPARE(power->accessibleDescription(), connected ? u"已连接"_s : u"未连接"_s);
        QCOMPARE(stats->isVisible(), connected);
        QCOMPARE(select->isVisible(), !connected);
        if (connected)
            QTRY_COMPARE(stats->accessibleName(), u" 日本-东京 加速中..."_s);
        QCOMPARE(scroll->palette().color(QPalette::Window),
                 QColor::fromRgba(connected ? Style::kYellowColor : Style::kGrayColor));
        QCOMPARE(home->sideMenu()->backdropColor(),
                 QColor::fromRgba(connected ? Style::kGrayColor : Style::kAmberColor));
        // The map's silhouette, without the buttons over it, is in the colour of the state and only that,
        // sharp on an ordinary screen and on one of twice the density.
        auto *map = home->findChild<MapArea *>();
        // Both colours are counted, so a map that kept the old colour, or drew parts in each,
        // fails as well as one that drew nothing.
        const QRgb tint = connected ? HomeStyle::kMapTintConnected : Style::kDarkSurfaceColor;
        const QRgb other = connected ? Style::kDarkSurfaceColor : HomeStyle::kMapTintConnected;
        for (const qreal ratio : {1.0, 2.0}) {
            // The image grows with the ratio while the logical size stays that of the map: a 400
            // by 300 map at ratio 2 gives 800 by 600 pixels.
            QImage drawn(map->size() * ratio, QImage::Format_ARGB32);
            drawn.setDevicePixelRatio(ratio);
            drawn.fill(Qt::transparent);
            // The empty render flags leave out the child widgets and the window background, so
            // pixels that the map does not paint stay transparent and match neither colour.
            map->render(&drawn, {}, {}, {});
            int inTint = 0, inOther = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x) {
                    // An exact match: a blended edge pixel has another value and counts for
                    // neither colour. Blurred or wrongly scaled drawing therefore lowers the
                    // count.
                    inTint += drawn.pixel(x, y) == tint;
                    inOther += drawn.pixel(x, y) == other;
                }
            // The threshold follows the area, not the side: above 1000 pixels at ratio 1 and above
            // 4000 at ratio 2. The count is printed when it falls short.
            QVERIFY2(inTint > 1000 * ratio * ratio, qPrintable(QString::number(inTint)));
            QCOMPARE(inOther, 0);
        }
        // Pressing the state row is refused; the line row opens the list.
        f.feedback->events.clear();
        // The cast gives both branches of the conditional one type. QWidget is the common base,
        // and `select` converts to it by itself.
        pressByAccessibility(connected ? static_cast<QWidget *>(stats) : select);
        if (connected) {
            QCOMPARE(f.feedback->events, QStringList{u"info:请先断开连接后切换节点！"_s});
            QCOMPARE(f.app->navigator()->top(), home);
        } else {
            QVERIFY(qobject_cast<ServerListPage *>(f.app->navigator()->top()));
        }
    }

    void stateRowWithoutStoredRegionKeepsItsDefault() {
        HomeFixture f;
        QVERIFY(f.waitForHome());
        f.storeLine();
        // storeLine() writes the line and its region together, so the region is taken out again
        // afterwards. connectHome() cannot be used here, because it would call storeLine() and put
        // the region back.
        SecureStore::instance().remove(StoreKeys::kDefRegion);
        f.home()->findChild<Pressable *>(u"powerButton"_s)->press();
        QTRY_VERIFY(f.home()->state().isConnected() && f.settled());
        // A late answer from the store could still overwrite the text, so the check waits a little
        // after the connect has settled.
        QTest::qWait(20);
        QCOMPARE(f.home()->findChild<ConnectionStats *>()->text(), u" 加速线路 加速中..."_s);
    }

    void modeSheetChoosesTheModeOfTheNextConnect_data() {
        // The position in the sheet counts from 0, the mode at the end of the request path from 1:
        // answer 1 leads to ".../7/2" and answer 0 to ".../7/1". Cancelling must leave the smart
        // mode, so its row expects the same as answer 0.
        QTest::addColumn<int>("answer"); // position chosen, -1 cancels
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("requested");
        QTest::newRow("global") << 1 << u"全局代理"_s << QByteArray("/ssr/ssr-line/v2rayConfig/7/2");
        QTest::newRow("smart") << 0 << u"智能代理"_s << QByteArray("/ssr/ssr-line/v2rayConfig/7/1");
        QTest::newRow("cancel") << -1 << u"智能代理"_s << QByteArray("/ssr/ssr-line/v2rayConfig/7/1");
    }
    void modeSheetChoosesTheModeOfTheNextConnect() {
        QFETCH(int, answer);
        QFETCH(QString, shown);
        QFETCH(QByteArray, requested);
        HomeFixture f;
        QVERIFY(f.waitForHome());
        auto *mode = f.home()->findChild<V2rayTypeSelectPage *>();
        QCOMPARE(mode->accessibleName(), u"智能代理"_s);
        // The answer has to be set before the press, since the next sheet to open takes it.
        ModalLayer::presetNextAnswer(answer);
        pressByAccessibility(mode);
        QTRY_COMPARE(mode->accessibleName(), shown);
        // The new name may show while the sheet still exists. The connect waits until the sheet is
        // gone, so that the power button is pressed on a free screen.
        QTRY_VERIFY(!f.window->findChild<ActionSheet *>());
        QVERIFY(f.connectHome());
        QCOMPARE(f.service.requests().last().target, requested);
    }

    // The mode chosen is kept: the next home screen (the next start) shows it and connects in it.
    void modeIsKeptForTheNextHomeScreen() {
        HomeFixture f;
        QVERIFY(f.waitForHome());
        auto *mode = f.home()->findChild<V2rayTypeSelectPage *>();
        ModalLayer::presetNextAnswer(1);
        pressByAccessibility(mode);
        QTRY_COMPARE(mode->accessibleName(), u"全局代理"_s);
        QTRY_VERIFY(!f.window->findChild<ActionSheet *>());
        // Puts a new home screen in place of the old one within the same process; the in-memory
        // store lives on, as the stored settings would over a restart.
        f.app->showHome();
        // `mode` belongs to the old screen and may be deleted by now. It serves here as an address
        // to tell the new button from the old and must not be dereferenced.
        QTRY_VERIFY(f.home() && f.home()->findChild<V2rayTypeSelectPage *>() != mode);
        QTRY_COMPARE(f.home()->findChild<V2rayTypeSelectPage *>()->accessibleName(), u"全局代理"_s);
        QVERIFY(f.waitForHome());
        QVERIFY(f.connectHome());
        QCOMPARE(f.service.requests().last().target, "/ssr/ssr-line/v2rayConfig/7/2"_ba);
    }

    void modeSheetIsRefusedWhileConnected() {
        HomeFixture f;
        QVERIFY(f.waitForHome());
        QVERIFY(f.connectHome());
        f.feedback->events.clear();
        pressByAccessibility(f.home()->findChild<V2rayTypeSelectPage *>());
        QTest::qWait(20);
        QCOMPARE(f.feedback->events, QStringList{u"info:请先关闭加速后切换模式"_s});
        QVERIFY(!f.window->findChild<ActionSheet *>());
        // The toast alone would not prove the refusal: the mode held by the state must still be
        // the smart one.
        QCOMPARE(f.home()->state().v2rayType(), MyHomePageState::kSmartMode);
    }

    // The connect has read line 7 and the smart mode: a line or mode picked now would be stored and shown
    // while the core runs the other one.
    void choicesAreRefusedWhileAConnectRuns_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("toast");
        QTest::newRow("recommended line") << u"card"_s << u"info:请先断开VPN以后再切换节点！"_s;
        QTest::newRow("line row") << u"row"_s << u"info:请先断开连接后切换节点！"_s;
        QTest::newRow("mode button") << u"mode"_s << u"info:请先关闭加速后切换模式"_s;
    }
    void choicesAreRefusedWhileAConnectRuns() {
        QFETCH(QString, control);
        QFETCH(QString, toast);
        HomeFixture f;
        const QJsonObject usa{{u"id"_s, 9},
                              {u"lineName"_s, u"美国"_s},
                              {u"lineRegion"_s, u"洛杉矶"_s},
                              {u"ssrAddress"_s, u"10.0.0.9"_s},
                              {u"userCount"_s, 3},
                              {u"status"_s, 0}};
        // Has to be set before the event loop runs in waitForHome(): the home screen fetches its
        // lines by itself when it starts, and the fixture's default reply is an empty list.
        f.replies.insert("/ssr-line/lines", homeEnvelope(200, QJsonArray{usa}));
        QVERIFY(f.waitForHome());
        MyHomePage *home = f.home();
        auto *recent = home->findChild<RecentConnection *>();
        QTRY_COMPARE(recent->cards()->count(), 1);
        // The core starts but does not accept yet: the connect is under way.
        home->state().setTimingForTests({2, 5000, 50, f.corePortNumber});
        // With the hook emptied, a started fake core counts as running while nobody listens on its
        // port. The listen() further down plays the core's late readiness.
        f.cores->onStarted = {};
        f.storeLine();
        home->findChild<PowerButton *>()->press();
        // A running core is the sign that the configuration was already fetched, so line and mode
        // are fixed from here on.
        QTRY_COMPARE(f.runningCores(), 1);
        f.feedback->events.clear();
        if (control == u"card"_s)
            qobject_cast<RecentCard *>(recent->cards()->itemAt(0))->press();
        else if (control == u"row"_s)
            pressByAccessibility(home->findChild<SelectLocation *>());
        else
            pressByAccessibility(home->findChild<V2rayTypeSelectPage *>());
        // Leaves time for a second toast, a sheet or a new screen, which the exact comparisons
        // below would catch.
        QTest::qWait(20);
        QCOMPARE(f.feedback->events, QStringList{toast});
        QVERIFY(!f.window->findChild<ActionSheet *>());
        QCOMPARE(f.app->navigator()->top(), home);

        // Opens the port by hand, so the held connect can finish. What follows proves that the
        // refused press changed neither the requested line and mode nor what is shown.
        f.corePort.listen(QHostAddress::LocalHost, f.corePortNumber);
        QTRY_VERIFY(home->state().isConnected() && f.settled());
        QCOMPARE(f.service.requests().last().target, "/ssr/ssr-line/v2rayConfig/7/1"_ba);
        QTRY_COMPARE(home->findChild<ConnectionStats *>()->text(), u" 日本-东京 加速中..."_s);
        QCOMPARE(home->findChild<V2rayTypeSelectPage *>()->accessibleName(), u"智能代理"_s);
        // Empty means that the store has not answered yet. A missing value is turned into an empty
        // string in the callback, so it cannot be mistaken for a pending answer.
        std::optional<QString> stored;
        AppCommon::getStorage(StoreKeys::kDefLineId, f.app,
                              [&stored](auto v) { stored = v.value_or(u""_s); });
        QTRY_COMPARE(stored, std::optional<QString>(u"7"_s));
    }

    void menuItemsReachTheirTargets_data() {
        // An empty url or message means that none is expected, and the test compares whole lists.
        // Each row thus also checks that its item does not open a page or send a message meant for
        // another one.
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("screen"); // class on top of the navigator, or "sheet"
        QTest::newRow("电报群组") << int(HomeMenu::Group) << QString::fromUtf8(BuildSettings::kGroupLink)
                                  << QString() << u"MyHomePage"_s;
        QTest::newRow("套餐选择") << int(HomeMenu::Packages) << QString() << QString() << u"sheet"_s;
        QTest::newRow("我的优惠券") << int(HomeMenu::Coupons) << QString() << QString() << u"CouponList"_s;
        QTest::newRow("合作推广") << int(HomeMenu::Promotion) << QString() << QString() << u"Share"_s;
        QTest::newRow("操作日志") << int(HomeMenu::Log) << QString() << u"toLogcat,null"_s << u"MyHomePage"_s;
        QTest::newRow("设置") << int(HomeMenu::Settings) << QString() << QString() << u"SettingsPage"_s;
    }
    void menuItemsReachTheirTargets() {
        QFETCH(int, item);
        QFETCH(QString, url);
        QFETCH(QString, message);
        QFETCH(QString, screen);
        HomeFixture f;
        QVERIFY(f.waitForHome());
        AppCommon::setStorage(StoreKeys::kLoginName, u"demo@norvel.example"_s);
        MyHomePage *home = f.home();
        // The name was stored after the screen had come up, so the screen is told to read it
        // again.
        home->getLoginName();
        // The menu opens from "菜单" by keyboard: the button has focus and takes Space.
        auto *menuButton = home->findChild<QPushButton *>(u"menuButton"_s);
        QCOMPARE(menuButton->text(), u"菜单"_s);
        menuButton->setFocus();
        QTest::keyClick(menuButton, Qt::Key_Space);
        QTRY_VERIFY(home->sideMenu()->isOpen());
        // Opening the menu moves the keyboard focus to its first item, but not at once, so the
        // check retries.
        QTRY_COMPARE(QApplication::focusWidget(), home->menu()->item(HomeMenu::Group));
        QTRY_COMPARE(home->menu()->findChild<QLabel *>(u"menuLoginName"_s)->text(), u"demo@norvel.example"_s);
        QStringList texts;
        // Casting the index to Item ties the enum to the text list: the enum values must run from
        // 0 in the order of kItemTexts, or the comparison fails.
        for (int i = 0; i < HomeMenu::kItemTexts.size(); ++i)
            texts << home->menu()->item(HomeMenu::Item(i))->text();
        QCOMPARE(texts, HomeMenu::kItemTexts);

        home->menu()->item(HomeMenu::Item(item))->click();
        // The link must be open by the time click() returns, so this is a plain comparison. The
        // host message may arrive later and is waited for.
        QCOMPARE(f.urls->opened, url.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(url)});
        QTRY_COMPARE(f.host->sent, message.isEmpty() ? QStringList() : QStringList{message});
        if (screen == u"sheet"_s) {
            // The package page comes in a sheet inside the window and not as a screen, so the
            // navigator keeps the home screen on top.
            QTRY_VERIFY(f.window->findChild<BottomSheet *>());
            QVERIFY(f.window->findChild<BottomSheet *>()->findChild<VPNPackagePage *>());
            QCOMPARE(f.app->navigator()->top(), home);
        } else {
            QCOMPARE(QString::fromLatin1(f.app->navigator()->top()->metaObject()->className()), screen);
        }
        // The menu stays open under what it opened.
        QVERIFY(home->sideMenu()->isOpen());
    }

    void escapeClosesTheMenuAndTheKeyboardGoesBack() {
        HomeFixture f;
        QVERIFY(f.waitForHome());
        MyHomePage *home = f.home();
        home->openMenu();
        QTRY_COMPARE(QApplication::focusWidget(), home->menu()->item(HomeMenu::Group));
        // The key goes to the focused menu item, as it would for a user, so Escape has to work
        // from inside the menu and not just from the page.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!home->sideMenu()->isOpen());
        QTRY_COMPARE(QApplication::focusWidget(), home->findChild<QPushButton *>(u"menuButton"_s));
        // Escape must be used up by the menu: if it also reached the navigator as a back request,
        // the screen could change.
        QCOMPARE(f.app->navigator()->top(), home);
    }

    void emptyOrHugeLoginName_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << QString();
        // 1 << 20 is 1,048,576 characters, far beyond a label's width. The test compares the full
        // name, so it must come through without being cut.
        QTest::newRow("1 MB") << QString(1 << 20, u'名');
    }
    void emptyOrHugeLoginName() {
        QFETCH(QString, stored);
        HomeFixture f;
        AppCommon::setStorage(StoreKeys::kLoginName, stored);
        QVERIFY(f.waitForHome());
        f.home()->openMenu();
        QTest::qWait(20);
        QCOMPARE(f.home()->menu()->loginName(), stored);
        // Only the start's version check was shown.
        f.feedback->events.removeAll(u"loading:正在检查版本信息..."_s);
        QVERIFY2(f.feedback->events.isEmpty(), qPrintable(f.feedback->events.join(u'|')));
    }

    // A first start, or one after "退出登录": no session is stored. The login screen follows the splash, and
    // neither a request that needs the session nor "登录信息已过期" comes; the home screen's checks wait
    // for the login.
    void firstStartWithoutASessionOpensTheLogin() {
        HomeFixture f;
        // Takes away the token that the fixture has just stored.
        AppCommon::removeStorage(); // before the splash ends
        QTRY_VERIFY(qobject_cast<LoginPage *>(f.app->navigator()->top()));
        // The login screen alone proves little. This wait gives a stray request, a dialog or a
        // late home screen the time to turn up.
        QTest::qWait(300);
        QVERIFY(!f.app->findChild<MyHomePage *>());
        // A depth of 1 means that the login screen is the root, with nothing beneath it to go back
        // to.
        QCOMPARE(f.app->navigator()->depth(), 1);
        QVERIFY(!f.window->findChild<MessageDialog *>());
        QStringList sent;
        for (const auto &request : f.service.requests())
            sent << QString::fromUtf8(request.target);
        // Requests outside these three paths are allowed, as the version check runs without a
        // session. If one of them was sent, the failure prints the whole list.
        QVERIFY2(sent.filter(u"/ssr-user/"_s).isEmpty() && sent.filter(u"/ssr-pay-order/"_s).isEmpty() &&
                     sent.filter(u"/ssr-line/v2rayConfig"_s).isEmpty(),
                 qPrintable(sent.join(u'|')));
        // "login" is recorded when replaceWithLogin() runs, which is the way out of an expired
        // session. A first start must reach the login screen without it.
        QVERIFY(!f.feedback->events.contains(u"login"_s));
    }

    void logoutAsksFirst_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("取消") << false;
        QTest::newRow("确定") << true;
    }
    void logoutAsksFirst() {
        QFETCH(bool, confirmed);
        HomeFixture f;
        QVERIFY(f.waitForHome());
        AppCommon::setStorage(StoreKeys::kUserToken, u"token-1"_s);
        AppCommon::setStorage(StoreKeys::kLoginName, u"demo@norvel.example"_s);
        MyHomePage *home = f.home();
        home->openMenu();
        QPointer<MessageDialog> dialog;
        // Set before the click that opens the question, as the next modal layer takes the answer.
        ModalLayer::presetNextAnswer(confirmed ? QDialog::Accepted : QDialog::Rejected);
        home->menu()->item(HomeMenu::Logout)->click();
        // Looked up right after the click, without a turn of the event loop, so that the labels
        // can be read before the preset answer removes the dialog.
        dialog = f.window->findChild<MessageDialog *>();
        QVERIFY(dialog);
        QStringList labels;
        for (auto *l : dialog->findChildren<QLabel *>())
            labels << l->text();
        QVERIFY2(labels.contains(MyHomePage::kLogoutQuestion), qPrintable(labels.join(u'|')));
        if (!confirmed) {
            QTest::qWait(50);
            QCOMPARE(f.app->navigator()->top(), home);
            // Cancelling must stop before the first step of the logout: the host has not been told
            // to close the connection.
            QVERIFY(f.host->sent.isEmpty());
            return;
        }
        QTRY_VERIFY(qobject_cast<LoginPage *>(f.app->navigator()->top()));
        QCOMPARE(f.app->navigator()->depth(), 1);
        QCOMPARE(f.host->sent, QStringList{u"closeVpn,null"_s});
        // `token` starts as "?" so that "not answered yet" differs from "nothing stored". `name`
        // is asked for last and waited for; if the token's answer were still missing then, the "?"
        // would fail the check below.
        std::optional<QString> token = u"?"_s, name;
        AppCommon::getStorage(StoreKeys::kUserToken, f.app, [&token](auto v) { token = v; });
        AppCommon::getStorage(StoreKeys::kLoginName, f.app, [&name](auto v) { name = v; });
        QTRY_VERIFY(name.has_value());
        QVERIFY(!token.has_value());
        // Logging out drops the session but keeps the login name.
        QCOMPARE(*name, u"demo@norvel.example"_s);
    }

    // However the home screen goes, its connection ends; the login screen comes only after the proxy was
    // cleared and the core ended.
    void leavingEndsTheConnectionFirst_data() {
        // `how` is also read in parts: "440 over coupons" starts with 440, which sets the status,
        // and contains "coupons", which puts the coupon list on top. The other expiry rows fall
        // back to 401.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("connectUnderWay");
        QTest::newRow("logout while connected") << u"logout"_s << false;
        QTest::newRow("401 while connected") << u"401"_s << false;
        QTest::newRow("440 while a coupon list is on top") << u"440 over coupons"_s << false;
        QTest::newRow("account panel's 440 while connected") << u"panel 440"_s << false;
        QTest::newRow("401 while the core is starting") << u"401"_s << true;
        QTest::newRow("logout while the core is starting") << u"logout"_s << true;
        QTest::newRow("screen replaced by other means") << u"replaced"_s << false;
    }
    void leavingEndsTheConnectionFirst() {
        QFETCH(QString, how);
        QFETCH(bool, connectUnderWay);
        HomeFixture f;
        QVERIFY(f.waitForHome());
        AppCommon::setStorage(StoreKeys::kUserToken, u"token-1"_s);
        QStringList atLogin;
        int loginsBuilt = 0;
        // Replaces the fixture's login route. The builder notes proxy and cores at the very moment
        // the login screen is made; looking afterwards could not tell whether the connection ended
        // before or after it.
        Navigator::registerRoute(u"/login"_s, [&] {
            ++loginsBuilt;
            atLogin = {f.proxy->enabled ? u"proxy on"_s : u"proxy off"_s,
                       u"%1 cores"_s.arg(f.runningCores())};
            return new LoginPage(f.platform);
        });
        MyHomePage *home = f.home();
        if (connectUnderWay) {
            // The core starts but never accepts: the connect is still waiting for it.
            f.cores->onStarted = {};
            f.storeLine();
            // Pressed directly, because connectHome() would wait for a connected state that cannot
            // come in these rows.
            home->findChild<PowerButton *>()->press();
            QTRY_COMPARE(f.runningCores(), 1);
            QVERIFY(home->state().isBusy());
        } else {
            QVERIFY(f.connectHome());
            QVERIFY(f.proxy->enabled);
        }
        f.feedback->events.clear();
        if (how == u"logout"_s) {
            home->openMenu();
            ModalLayer::presetNextAnswer(QDialog::Accepted);
            home->menu()->item(HomeMenu::Logout)->click();
        } else if (how == u"replaced"_s) {
            // Removes the home screen without a logout or an expired reply, so nothing but the
            // going of the screen itself can end the connection.
            f.app->navigator()->replaceAll(new QWidget);
        } else if (how == u"panel 440"_s) {
            // Put in after the connect, so that the expired answer comes to the refresh pressed
            // below and not to the panel's first load.
            f.replies.insert("/ssr-user/dueDateTime", homeEnvelope(440, QJsonValue(), u"expired"_s));
            auto *refresh = home->findChild<UserTime *>()->findChild<QWidget *>(u"refreshIcon"_s);
            QCOMPARE(refresh->accessibleName(), u"刷新"_s);
            pressByAccessibility(refresh);
            MessageDialog *expiredDialog = nullptr;
            // The search runs again at each retry, and the assignment inside the condition keeps
            // the dialog once it is found.
            QTRY_VERIFY(expiredDialog = f.window->findChild<MessageDialog *>());
            QVERIFY(f.proxy->enabled); // nothing ends before the user has read the notice
            QPushButton *ok = nullptr;
            for (QPushButton *b : expiredDialog->findChildren<QPushButton *>())
                ok = b->text() == u"确定"_s ? b : ok;
            pressByAccessibility(ok);
        } else {
            if (how.contains(u"coupons"_s)) {
                f.replies.insert("/ssr-coupon-user/myCouponList", homeEnvelope(200, QJsonArray()));
                // The home screen now lies under another one. The expiry has to end the connection
                // of a screen that is not on top.
                f.app->navigator()->push(new CouponList);
            }
            BaseResponse expired;
            expired.statusCode = how.startsWith(u"440"_s) ? 440 : 401;
            AppCommon::dealRes(expired, [] {});
            AppCommon::dealRes(expired, [] {}); // a second expired reply while the first is handled
        }
        // Both conditions must hold at the same moment. In the rows where the core is still
        // starting, the proxy may not have been set at all, and the core count is then the part
        // that matters.
        QTRY_VERIFY_WITH_TIMEOUT(f.runningCores() == 0 && !f.proxy->enabled, 3000);
        // A replaced screen leads to no login, so the checks on the login route do not apply.
        if (how == u"replaced"_s)
            return;
        // Two expired replies were handled in the 401 and 440 rows, yet one login screen may be
        // built.
        QTRY_COMPARE(loginsBuilt, 1);
        QCOMPARE(atLogin, (QStringList{u"proxy off"_s, u"0 cores"_s}));
        QCOMPARE(f.app->navigator()->depth(), 1);
        QVERIFY(qobject_cast<LoginPage *>(f.app->navigator()->top()));
        QVERIFY2(!f.feedback->events.join(u'|').contains(u"error:"_s),
                 qPrintable(f.feedback->events.join(u'|')));
        if (how == u"panel 440"_s) {
            // The panel's notice keeps the token: only the screens change.
            std::optional<QString> token;
            AppCommon::getStorage(StoreKeys::kUserToken, f.app,
                                  [&token](auto v) { token = v.value_or(u""_s); });
            QTRY_COMPARE(token, std::optional<QString>(u"token-1"_s));
            // It took the application's one way to the login screen: a later expired answer finds the
            // login screen there and does not build another over what the user is typing.
            QCOMPARE(f.feedback->events.count(u"login"_s), 1);
            AppCommon::dealRes(BaseResponse{401, {}, {}, {}}, {});
            QTest::qWait(50);
            QCOMPARE(loginsBuilt, 1);
            return;
        }
        // Each of the two replies tells the notice. That it is also the last event means that no
        // later message, such as one about the disconnect, has covered it.
        if (how != u"logout"_s) {
            QCOMPARE(f.feedback->events.count(u"info:用户信息已过期，请重新登录！"_s), 2);
            QCOMPARE(f.feedback->events.last(), u"info:用户信息已过期，请重新登录！"_s);
        }
        std::optional<QString> token = u"?"_s;
        AppCommon::getStorage(StoreKeys::kUserToken, f.app, [&token](auto v) { token = v; });
        QTRY_VERIFY(!token.has_value());
    }

    void aFailedClearIsToldAndTheLoginStillComes() {
        HomeFixture f;
        QVERIFY(f.waitForHome());
        QVERIFY(f.connectHome());
        // Set after the connect, so the failure meets the clearing at the end and not the setup.
        f.proxy->clearResult = PlatformResult::failure(u"denied"_s);
        BaseResponse expired;
        expired.statusCode = 401;
        AppCommon::dealRes(expired, [] {});
        QTRY_VERIFY(qobject_cast<LoginPage *>(f.app->navigator()->top()));
        // A proxy that cannot be cleared must not keep the core alive or hold up the login screen.
        QCOMPARE(f.runningCores(), 0);
        QVERIFY(f.feedback->events.contains(u"error:"_s + MyHomePageState::kProxyClearFailedToast));
    }

    // Whatever the configuration reply holds, a press ends in a clear outcome: never the connected look
    // without a core, never a success toast.
    void hostileConfigurationReplies_data() {
        // Most rows break one expectation about the reply: its syntax, the type of a field, the
        // presence of keys or the outer shape. The last is well formed but refuses with 403 and a
        // status text of 1,048,576 characters.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("<html>oops");
        QTest::newRow("data is a number") << QByteArray(R"({"statusCode":200,"statusText":"ok","data":42})");
        QTest::newRow("data is an object") << QByteArray(R"({"statusCode":200,"data":{"a":[1,2]}})");
        QTest::newRow("status is text") << QByteArray(R"({"statusCode":"200","data":"{}"})");
        QTest::newRow("no keys") << QByteArray("{}");
        QTest::newRow("array") << QByteArray("[1,2,3]");
        QTest::newRow("1 MB status text") << homeEnvelope(403, QJsonValue(), QString(1 << 20, u'x'));
    }
    void hostileConfigurationReplies() {
        QFETCH(QByteArray, body);
        HomeFixture f;
        QVERIFY(f.waitForHome());
        f.storeLine();
        // Must come after storeLine(), which puts a good reply under this same path; the other way
        // round, the bad body would be overwritten.
        f.replies.insert("/ssr-line/v2rayConfig/7/1", body);
        f.feedback->events.clear();
        f.home()->findChild<PowerButton *>()->press();
        // Counts the configuration requests, because settled() can also be true when no connect
        // has begun. Asking for exactly one keeps the wait from ending too early and rules out a
        // repeated request.
        const auto configRequests = [&f] {
            return std::count_if(f.service.requests().cbegin(), f.service.requests().cend(),
                                 [](const auto &r) { return r.target.contains("/v2rayConfig/"); });
        };
        QTRY_VERIFY(f.settled() && configRequests() == 1);
        QTest::qWait(20);
        // The state, the button, the proxy and the cores are checked one by one, since a bad reply
        // could leave them in disagreement.
        QVERIFY(!f.home()->state().isConnected());
        QCOMPARE(f.home()->findChild<PowerButton *>()->accessibleDescription(), u"未连接"_s);
        QVERIFY(!f.proxy->enabled);
        QCOMPARE(f.runningCores(), 0);
        QVERIFY(!f.feedback->events.join(u'|').contains(u"success:"_s));
        QCOMPARE(f.app->navigator()->top(), f.home());
    }

    void closeRequestsGoToTheHomeScreen() {
        HomeFixture f;
        QVERIFY(f.waitForHome());
        QVERIFY(f.window->isPreventClose());
        f.window->close();
        // close() was refused: the window stays until the question is answered.
        QVERIFY(f.window->isVisible());
        // One request, one question: a second dialog would have to be answered as well.
        QTest::qWait(30);
        int confirms = 0;
        for (MessageDialog *d : f.window->findChildren<MessageDialog *>()) {
            // A dialog counts when it is visible and has a label with the confirm text, so other
            // or hidden dialogs do not disturb the number.
            for (QLabel *l : d->findChildren<QLabel *>())
                confirms += d->isVisible() && l->text() == WindowCloseHandler::kConfirmMessage ? 1 : 0;
        }
        QCOMPARE(confirms, 1);
    }

    // Another program switched the proxy away while connected: one question, never an automatic take-back;
    // "重新设置" points it at the client again, "忽略" leaves it. The power button stays connected.
    void proxyChangedElsewhereAsks_data() {
        QTest::addColumn<bool>("reapply");
        QTest::newRow("重新设置") << true;
        QTest::newRow("忽略") << false;
    }
    void proxyChangedElsewhereAsks() {
        QFETCH(bool, reapply);
        HomeFixture f;
        auto *watch = new FakeProxySettingWatch;
        // `platform` takes ownership. The swap comes before waitForHome(), since the home screen
        // is built from `platform` later; after it, the screen would already be running without
        // this watch.
        f.platform.proxySettingWatch.reset(watch);
        QVERIFY(f.waitForHome());
        QVERIFY(f.connectHome());
        // Plays the other program: the flag changes behind the client's back, and fire() then
        // reports it, as a change of the system setting would.
        f.proxy->enabled = false;
        watch->fire();
        MessageDialog *dialog = nullptr;
        QTRY_VERIFY(dialog = f.window->findChild<MessageDialog *>());
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QLabel *>(u"dialogTitle"_s)->text(), u"系统代理已被修改"_s);
        QCOMPARE(dialog->findChild<QLabel *>(u"dialogMessage"_s)->text(),
                 u"其他程序修改了系统代理，当前流量可能未经过加速。"_s);
        QCOMPARE(dialog->cancelButton()->text(), u"忽略"_s);
        QCOMPARE(dialog->confirmButton()->text(), u"重新设置"_s);
        // A second notification of the same change while the question is open asks nothing more.
        watch->fire();
        // Waits longer than the guard's own settling time, so a second question, if one were
        // coming, would be there to count.
        QTest::qWait(ProxyGuard::kSettleMs + 100);
        QCOMPARE(f.window->findChildren<MessageDialog *>().size(), 1);

        QTest::mouseClick(reapply ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.window->findChild<MessageDialog *>());
        // The row's flag is the expected value itself: "重新设置" must have made the call, "忽略" must
        // not have.
        QCOMPARE(f.proxy->calls.contains(u"reapply 127.0.0.1:10808"_s), reapply);
        QTRY_COMPARE(f.proxy->enabled, reapply);
        // Neither answer ends the connection; the state and the button must both still say
        // connected.
        QVERIFY(f.home()->state().isConnected());
        QVERIFY(f.home()->findChild<PowerButton *>()->connected());
        if (reapply)
            QTRY_VERIFY(f.feedback->events.contains(u"success:已重新设置系统代理"_s));
    }

    // Another program holds 10808: the dialog names it and offers another port; taken, the connection row
    // tells the port in use. "取消" leaves everything as it is.
    void portTakenOffersAnotherPort_data() {
        QTest::addColumn<bool>("move");
        QTest::newRow("改用其他端口") << true;
        QTest::newRow("取消") << false;
    }
    void portTakenOffersAnotherPort() {
        QFETCH(bool, move);
        HomeFixture f;
        auto *ports = new FakeLocalPortCheck;
        // The check reports the port as taken without a real listener, so the test does not depend
        // on what runs on the machine.
        ports->result.status = LocalPortCheck::Result::Status::Taken;
        ports->result.owner = u"OtherProxy.exe"_s;
        f.platform.localPortCheck.reset(ports);
        QVERIFY(f.waitForHome());
        f.storeLine();
        // Replaces the reply from storeLine(), whose list of inbounds is empty, with one that
        // names port 10808, so that the configuration has a port to be moved.
        f.replies.insert("/ssr-line/v2rayConfig/7/1",
                         homeEnvelope(200, uR"({"inbounds":[{"port":10808,"protocol":"http"}]})"_s));
        f.home()->findChild<Pressable *>(u"powerButton"_s)->press();
        MessageDialog *dialog = nullptr;
        QTRY_VERIFY(dialog = f.window->findChild<MessageDialog *>());
        QCOMPARE(dialog->findChild<QLabel *>(u"dialogTitle"_s)->text(), u"端口被占用"_s);
        QCOMPARE(dialog->findChild<QLabel *>(u"dialogMessage"_s)->text(),
                 u"端口10808已被其他程序（OtherProxy.exe）占用，请关闭该程序后重试"_s);
        QCOMPARE(dialog->cancelButton()->text(), u"取消"_s);
        QCOMPARE(dialog->confirmButton()->text(), u"改用其他端口"_s);
        // The dialog takes the place of an error toast; both together would tell the same thing
        // twice.
        QVERIFY(f.feedback->events.filter(u"error:"_s).isEmpty());

        QTest::mouseClick(move ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.window->findChild<MessageDialog *>());
        auto *stats = f.home()->findChild<ConnectionStats *>();
        if (!move) {
            QTest::qWait(100);
            QVERIFY(!f.home()->state().isConnected());
            // The offer comes before a core is started, so cancelling leaves no process behind,
            // not even an ended one.
            QVERIFY(f.cores->processes.empty());
            return;
        }
        QTRY_VERIFY(f.home()->state().isConnected() && f.settled());
        const quint16 port = f.home()->state().localPort();
        // Both ends count, which leaves 91 ports above the usual one. The exact port is not fixed,
        // so the checks below use the one the state reports.
        QVERIFY(port >= 10809 && port <= 10899);
        // The proxy must point at the port that was moved to; left on 10808, traffic would go to
        // the other program.
        QCOMPARE(f.proxy->setPort, port);
        QVERIFY(stats->isVisible());
        QCOMPARE(stats->accessibleName(), u" 日本-东京 加速中...，已改用端口 "_s + QString::number(port));
    }

    // A disconnect answers an open question.
    void disconnectClosesTheQuestion() {
        HomeFixture f;
        auto *watch = new FakeProxySettingWatch;
        f.platform.proxySettingWatch.reset(watch);
        QVERIFY(f.waitForHome());
        QVERIFY(f.connectHome());
        f.proxy->enabled = false;
        watch->fire();
        QTRY_VERIFY(f.window->findChild<MessageDialog *>());
        // Goes to the state directly, because the open question lies over the power button.
        f.home()->state().pressBtn();
        QTRY_VERIFY(!f.home()->state().isConnected() && f.settled());
        QTRY_VERIFY(!f.window->findChild<MessageDialog *>());
        // Closing the question by a disconnect must not count as "重新设置", which would switch the
        // proxy on again with no core behind it.
        QVERIFY(!f.proxy->calls.contains(u"reapply 127.0.0.1:10808"_s));
        // The watch ends with the connection, so later proxy changes by other programs raise no
        // question.
        QVERIFY(!watch->started);
    }

    void backIsRefused() {
        HomeFixture f;
        QVERIFY(f.waitForHome());
        // The home screen is the root: a back request is turned down and the screen stays.
        QVERIFY(!f.app->navigator()->requestBack());
        QVERIFY(f.home());
    }
};

// Supplies main() with the application object that the widgets need. The .moc include below
// belongs to it, since the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstMyHomePage)
#include "tst_myhomepage.moc"
