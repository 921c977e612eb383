#include "FakeTrayIcon.h"
#include "HomeFixture.h"
#include "app/AppTray.h"
#include "app/SingleInstance.h"
#include "platform/fake/FakeLocalPortCheck.h"
#include "ui/kit/MessageDialog.h"
#include "ui/screens/tray/TrayController.h"

#include "ui/screens/lines/ServerListPage.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {
using Item = TrayIcon::Item;

// The client root with a home screen and the tray on a fake icon.
struct TrayFixture : HomeFixture {
    TrayFixture() : icon(new FakeTrayIcon), tray(new AppTray(icon, window.get(), app)) {}
    FakeTrayIcon *icon;
    AppTray *tray;
};

MessageDialog *shownDialog(const QWidget *window) {
    for (auto *dialog : window->findChildren<MessageDialog *>()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

QString messageOf(const QWidget *window) {
    MessageDialog *dialog = shownDialog(window);
    if (!dialog)
        return {};
    QStringList texts;
    for (auto *label : dialog->findChildren<QLabel *>())
        texts << label->text();
    return texts.join(u'|');
}
} // namespace

class TstTrayController : public QObject {
    Q_OBJECT
private slots:
    void menuFollowsTheHomeScreen() {
        TrayFixture f;
        QVERIFY(f.icon->shown);
        // The splash screen comes first.
        QVERIFY(!f.icon->enabled(Item::Connection));
        QCOMPARE(f.icon->text(Item::ShowWindow), u"显示主窗口"_s);
        QCOMPARE(f.icon->text(Item::Quit), u"退出"_s);
        QVERIFY(f.waitForHome());
        QCOMPARE(f.icon->text(Item::Connection), u"连接"_s);
        QVERIFY(f.icon->enabled(Item::Connection));
        QCOMPARE(f.icon->toolTip, u"Norvel加速器 - 未连接"_s);
        QCOMPARE(f.icon->look, TrayIcon::Look::Disconnected);

        // A screen pushed over the home screen leaves the connection within reach.
        f.app->navigator()->pushNamed(u"/serverList"_s);
        QVERIFY(f.icon->enabled(Item::Connection));
        // On the login screen there is no connection to press.
        f.app->navigator()->replaceAllNamed(u"/login"_s);
        QVERIFY(!f.icon->enabled(Item::Connection));
        f.icon->trigger(Item::Connection);
        QVERIFY(f.cores->processes.isEmpty());
    }

    // The line list is open over the home screen (it was opened while disconnected) and the tray connects.
    // A pick in the list is refused while the connect runs and once it is up, as on the home screen: the
    // window and the tray name the line the connection runs through.
    void lineChosenInTheOpenListWhileTheTrayConnects_data() {
        QTest::addColumn<bool>("whileConnecting");
        QTest::newRow("picked while connecting") << true;
        QTest::newRow("picked once connected") << false;
    }
    void lineChosenInTheOpenListWhileTheTrayConnects() {
        QFETCH(bool, whileConnecting);
        TrayFixture f;
        QVERIFY(f.waitForHome());
        f.storeLine(u"7"_s, u"日本-东京"_s);
        f.replies.insert("/ssr-line/v2rayConfig/7/1", homeEnvelope(200, u"{\"line\":7}"_s));
        f.replies.insert("/ssr-line/v2rayConfig/8/1", homeEnvelope(200, u"{\"line\":8}"_s));
        auto line = [](int id, const QString &name, const QString &region) {
            return QJsonObject{{u"id"_s, id},
                               {u"lineName"_s, name},
                               {u"lineRegion"_s, region},
                               {u"ssrAddress"_s, u"10.0.0.%1"_s.arg(id)},
                               {u"tags"_s, u"a"_s},
                               {u"userCount"_s, 1},
                               {u"status"_s, 0}};
        };
        f.replies.insert("/ssr-line/lines", homeEnvelope(200, QJsonArray{line(7, u"日本"_s, u"东京"_s),
                                                                         line(8, u"美国"_s, u"洛杉矶"_s)}));
        f.app->navigator()->pushNamed(u"/serverList"_s);
        auto *list = qobject_cast<ServerListPage *>(f.app->navigator()->top());
        QVERIFY(list);
        MyHomePage *home = f.app->findChild<MyHomePage *>();
        QVERIFY(home);
        QTRY_COMPARE(list->lines().size(), qsizetype(2));
        QTRY_VERIFY(!f.app->overlay()->isLoading());
        QVERIFY(f.icon->enabled(Item::Connection));

        f.icon->trigger(Item::Connection); // the user, at the tray
        if (whileConnecting) {
            f.proxy->holdAnswers = true; // the system proxy takes its time, as kwriteconfig does
            QTRY_VERIFY(f.proxy->calls.contains(u"set 127.0.0.1:10808"_s));
            QVERIFY(home->state().isConnecting());
            list->select(1); // 美国
            f.proxy->holdAnswers = false;
            f.proxy->answerHeld();
        }
        QTRY_VERIFY(home->state().isConnected() && !home->state().isBusy());
        if (!whileConnecting)
            list->select(1); // 美国
        QVERIFY(f.feedback->events.contains(u"info:请先断开VPN以后再切换节点！"_s));
        QVERIFY2(!f.feedback->events.join(u'|').contains(u"已为您切换至"_s),
                 qPrintable(f.feedback->events.join(u'|')));
        QCOMPARE(f.app->navigator()->top(), list); // the user may still read the list
        std::optional<QString> stored;
        AppCommon::getStorage(StoreKeys::kDefLineId, f.app,
                              [&stored](std::optional<QString> v) { stored = v; });
        QTRY_VERIFY(stored.has_value());
        QCOMPARE(*stored, u"7"_s);
        QFile config(f.platform.coreConfigFile->path());
        QVERIFY(config.open(QIODevice::ReadOnly));
        QCOMPARE(config.readAll(), QByteArray("{\"line\":7}"));
        QTRY_COMPARE(f.icon->toolTip, u"Norvel加速器 - 已连接：日本-东京（智能代理）"_s);
    }

    void connectsAndDisconnectsAsThePowerButton_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("smart") << MyHomePageState::kSmartMode
                               << u"Norvel加速器 - 已连接：日本-东京（智能代理）"_s;
        QTest::newRow("global") << MyHomePageState::kGlobalMode
                                << u"Norvel加速器 - 已连接：日本-东京（全局代理）"_s;
    }
    void connectsAndDisconnectsAsThePowerButton() {
        QFETCH(int, mode);
        QFETCH(QString, toolTip);
        TrayFixture f;
        QVERIFY(f.waitForHome());
        f.storeLine(u"7"_s, u"日本-东京"_s);
        f.home()->state().setV2rayType(mode);
        f.icon->trigger(Item::Connection);
        // A second press while connecting is ignored, as on the power button.
        f.icon->trigger(Item::Connection);
        QTRY_VERIFY(f.home()->state().isConnected() && f.settled());
        QCOMPARE(f.cores->processes.size(), qsizetype(1));
        QTRY_COMPARE(f.icon->toolTip, toolTip);
        QCOMPARE(f.icon->look, TrayIcon::Look::Connected);
        QCOMPARE(f.icon->text(Item::Connection), u"断开"_s);
        QVERIFY(f.proxy->enabled);

        f.icon->trigger(Item::Connection);
        QTRY_VERIFY(!f.home()->state().isConnected() && f.settled());
        QVERIFY(!f.proxy->enabled);
        QCOMPARE(f.icon->toolTip, u"Norvel加速器 - 未连接"_s);
        QCOMPARE(f.icon->look, TrayIcon::Look::Disconnected);
        QCOMPARE(f.icon->text(Item::Connection), u"连接"_s);
        QVERIFY(f.icon->messages.isEmpty());
    }

    // Connected on another port than 10808 (another program holds it), the tooltip says which.
    void tooltipTellsTheMovedPort() {
        TrayFixture f;
        QVERIFY(f.waitForHome());
        f.storeLine(u"7"_s, u"日本-东京"_s);
        f.replies.insert("/ssr-line/v2rayConfig/7/1",
                         homeEnvelope(200, uR"({"inbounds":[{"port":10808,"protocol":"http"}]})"_s));
        auto *ports = new FakeLocalPortCheck;
        ports->result.status = LocalPortCheck::Result::Status::Taken;
        f.platform.localPortCheck.reset(ports);
        f.proxy->portInUse = 10850; // kept from an earlier connect
        f.icon->trigger(Item::Connection);
        QTRY_VERIFY(f.home()->state().isConnected() && f.settled());
        QTRY_COMPARE(f.icon->toolTip, u"Norvel加速器 - 已连接：日本-东京（智能代理）\n已改用端口 10850"_s);
    }

    // The power button's refusal, as a toast in the window and, for a user who is not looking at the
    // window, as a notification of the icon.
    void refusalIsToldWhereTheUserLooks_data() {
        QTest::addColumn<bool>("minimised");
        QTest::newRow("window in front") << false;
        QTest::newRow("window minimised") << true;
    }
    void refusalIsToldWhereTheUserLooks() {
        QFETCH(bool, minimised);
        TrayFixture f;
        QVERIFY(f.waitForHome());
        if (minimised)
            f.window->showMinimized();
        f.icon->trigger(Item::Connection);
        QTRY_VERIFY(f.feedback->events.contains(u"info:请先选择加速线路！"_s));
        QTRY_VERIFY(f.settled());
        QVERIFY(!f.home()->state().isConnected());
        QCOMPARE(f.icon->messages,
                 minimised ? QStringList{u"Norvel加速器|请先选择加速线路！"_s} : QStringList());
    }

    void coreDeathIsNotifiedWhileTheWindowIsAway() {
        TrayFixture f;
        QVERIFY(f.waitForHome());
        QVERIFY(f.connectHome());
        f.window->showMinimized();
        f.cores->processes.last()->exitNow(3);
        QTRY_COMPARE(f.icon->messages, QStringList{u"Norvel加速器|加速核心已退出，连接已断开"_s});
        // Disconnected once the user's proxy setting is back.
        QTRY_COMPARE(f.icon->look, TrayIcon::Look::Disconnected);
        QCOMPARE(f.icon->toolTip, u"Norvel加速器 - 未连接"_s);
    }

    void connectFailureIsNotifiedWhileTheWindowIsAway() {
        TrayFixture f;
        QVERIFY(f.waitForHome());
        f.storeLine();
        f.replies.insert("/ssr-line/v2rayConfig/7/1", homeEnvelope(403, QJsonValue(), u"线路维护中"_s));
        f.window->showMinimized();
        f.icon->trigger(Item::Connection);
        QTRY_COMPARE(f.icon->messages, QStringList{u"Norvel加速器|线路维护中"_s});
        QVERIFY(f.feedback->events.contains(u"error:线路维护中"_s));
    }

    // The service's texts and the line's name reach the notification server and the tooltip as plain text:
    // a server that reads markup shows them as they are, and no mark turns their direction.
    void serviceTextsReachTheTrayAsPlainText() {
        TrayFixture f;
        QVERIFY(f.waitForHome());
        f.storeLine(u"7"_s, u"<i>日本</i>-东京\u202E"_s);
        f.replies.insert("/ssr-line/v2rayConfig/7/1",
                         homeEnvelope(403, QJsonValue(), u"<b>线路</b>维护中&amp;\n\u202Etxt.exe"_s));
        f.window->showMinimized();
        f.icon->trigger(Item::Connection);
        QTRY_COMPARE(f.icon->messages, QStringList{u"Norvel加速器|＜b＞线路＜/b＞维护中＆amp; txt.exe"_s});
        f.replies.insert("/ssr-line/v2rayConfig/7/1", homeEnvelope(200, u"{}"_s));
        QTRY_VERIFY(f.settled());
        f.icon->trigger(Item::Connection);
        QTRY_COMPARE(f.icon->toolTip, u"Norvel加速器 - 已连接：＜i＞日本＜/i＞-东京（智能代理）"_s);
    }

    void iconAndMenuBringTheWindowBack_data() {
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("activated") << false;
        QTest::newRow("显示主窗口") << true;
    }
    void iconAndMenuBringTheWindowBack() {
        QFETCH(bool, byMenu);
        TrayFixture f;
        QVERIFY(f.waitForHome());
        f.window->showMinimized();
        QTRY_VERIFY(f.window->isMinimized());
        if (byMenu)
            f.icon->trigger(Item::ShowWindow);
        else
            f.icon->activate();
        QTRY_VERIFY(!f.window->isMinimized() && f.window->isVisible());
    }

    // The user quits (tray "退出", confirmed) and starts the client again while the first one still cleans
    // up. The new start waits for the first: once it is gone, the new start runs; when the clean-up fails
    // and the first stays, the new start brings it forward and ends. Either way the user's start is not lost.
    void startDuringTheExitCleanUpIsLost_data() {
        QTest::addColumn<bool>("clearFails");
        QTest::newRow("clean-up ends the client") << false;
        QTest::newRow("clean-up fails, the client stays") << true;
    }
    void startDuringTheExitCleanUpIsLost() {
        QFETCH(bool, clearFails);
        TrayFixture f;
        const QString key = u"norvel-tray-"_s + QString::number(QCoreApplication::applicationPid());
        auto first = std::make_unique<SingleInstance>(key);
        std::optional<SingleInstance::Role> firstRole;
        first->start([&](SingleInstance::Role r) { firstRole = r; });
        QTRY_VERIFY(firstRole.has_value());
        QCOMPARE(*firstRole, SingleInstance::Role::Primary);
        first->serve(f.window.get());
        QVERIFY(f.waitForHome());
        QVERIFY(f.connectHome());
        f.proxy->holdAnswers = true; // the clear of the clean-up takes its time, as kwriteconfig does
        if (clearFails)
            f.proxy->clearResult = PlatformResult::failure(u"dconf refused"_s);
        f.icon->trigger(Item::Quit);
        QTRY_VERIFY(messageOf(f.window.get()).contains(u"确认退出吗？"_s));
        shownDialog(f.window.get())->confirmButton()->click();
        QTRY_VERIFY(f.home()->state().isBusy()); // the clean-up runs

        SingleInstance second(key); // the user starts the client again
        std::optional<SingleInstance::Role> secondRole;
        second.start([&](SingleInstance::Role r) { secondRole = r; });
        QTest::qWait(SingleInstance::kRetryMs * 5);
        QVERIFY(!secondRole.has_value());

        QTRY_VERIFY(f.proxy->calls.contains(u"clear"_s));
        f.window->showMinimized();
        f.proxy->answerHeld();
        if (clearFails) {
            QTRY_VERIFY(f.feedback->events.contains(u"error:清除系统代理失败，请手动关闭系统代理"_s));
            QTRY_VERIFY(secondRole.has_value());
            QCOMPARE(*secondRole, SingleInstance::Role::Secondary);
            QTRY_VERIFY(f.window->isVisible() && !f.window->isMinimized());
            return;
        }
        QTRY_VERIFY(!f.window->isVisible()); // the first client's window closes
        QTest::qWait(SingleInstance::kRetryMs * 3);
        QVERIFY(!secondRole.has_value());
        first.reset(); // and its process ends
        QTRY_VERIFY_WITH_TIMEOUT(secondRole.has_value(), 5000);
        QCOMPARE(*secondRole, SingleInstance::Role::Primary);
    }

    // "退出" is the window's close request: the same question, and "取消" keeps everything.
    void quitAsksAsTheWindowDoes() {
        TrayFixture f;
        QVERIFY(f.waitForHome());
        QVERIFY(f.connectHome());
        f.window->showMinimized();
        f.icon->trigger(Item::Quit);
        QTRY_VERIFY(messageOf(f.window.get()).contains(u"确认退出吗？"_s));
        QVERIFY(!f.window->isMinimized());
        shownDialog(f.window.get())->cancelButton()->click();
        QTRY_VERIFY(!shownDialog(f.window.get()));
        QVERIFY(f.window->isVisible());
        QVERIFY(f.home()->state().isConnected());

        f.icon->trigger(Item::Quit);
        QTRY_VERIFY(messageOf(f.window.get()).contains(u"确认退出吗？"_s));
        shownDialog(f.window.get())->confirmButton()->click();
        QTRY_VERIFY(!f.window->isVisible());
        QVERIFY(!f.proxy->enabled);
        QCOMPARE(f.runningCores(), 0);
    }
};

QTEST_MAIN(TstTrayController)
#include "tst_traycontroller.moc"
