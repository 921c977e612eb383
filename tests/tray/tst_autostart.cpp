#include "FakeTrayIcon.h"
#include "HomeFixture.h"
#include "app/AppTray.h"
#include "app/AutoStart.h"
#include "connection/AutoConnect.h"
#include "ui/kit/MessageDialog.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// The client started at logon: the window not shown, the tray on a fake icon (or none), the start-up
// probe finding the local service, and a signed-in user who switched "启动后自动连接" on.
struct AutoStartFixture : HomeFixture {
    explicit AutoStartFixture(bool withTray)
        : HomeFixture(false), icon(withTray ? new FakeTrayIcon : nullptr),
          tray(withTray ? new AppTray(icon, window.get(), app) : nullptr) {
        Api::resetForTests();
        Api::setApiListForTests({{u"127.0.0.1"_s, service.port()}});
        AppCommon::setStorage(StoreKeys::kAutoConnect, StoreKeys::kTrue);
        AppCommon::setStorage(StoreKeys::kV2rayType, u"2"_s);
        replies.insert("/ssr-user/dueDateTime", homeEnvelope(200, u"2031-01-01 00:00:00"_s));
    }
    ~AutoStartFixture() { Api::resetForTests(); }
    void start() {
        autoStart = new AutoStart(app, tray, platform);
        autoStart->begin();
        Api::initBaseUrl();
    }
    bool finished() const {
        return autoStart->autoConnect()->isFinished() && home() && !home()->state().isBusy();
    }
    QStringList configRequests() const {
        QStringList out;
        for (const auto &request : service.requests())
            if (request.target.contains("v2rayConfig"))
                out << QString::fromUtf8(request.target);
        return out;
    }
    FakeTrayIcon *icon;
    AppTray *tray;
    AutoStart *autoStart = nullptr;
};

MessageDialog *shownDialog(const QWidget *window) {
    for (auto *dialog : window->findChildren<MessageDialog *>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}
} // namespace

class TstAutoStart : public QObject {
    Q_OBJECT
private slots:
    // In the tray, without a window and without the splash, the client connects in the stored mode. The
    // window opened from the tray afterwards shows that connection (the splash does not bring a new home
    // screen), and the tray's "退出" goes through the window's confirm.
    void connectsInTheTrayWithoutAWindow() {
        AutoStartFixture f(true);
        f.storeLine();
        f.start();
        QVERIFY(f.autoStart->inTray());
        QTRY_VERIFY_WITH_TIMEOUT(f.finished(), 5000);
        MyHomePage *home = f.home();
        QVERIFY(home->state().isConnected());
        QCOMPARE(f.configRequests(), QStringList{u"/ssr/ssr-line/v2rayConfig/7/2"_s});
        QVERIFY(!f.window->isVisible());
        QCOMPARE(f.icon->look, TrayIcon::Look::Connected);
        QCOMPARE(f.icon->toolTip, u"Norvel加速器 - 已连接：日本-东京（全局代理）"_s);
        QVERIFY(f.icon->messages.isEmpty());

        f.icon->activate();
        QTRY_VERIFY(f.window->isVisible());
        QTest::qWait(200);
        QCOMPARE(f.home(), home);
        QVERIFY(home->state().isConnected());
        f.icon->trigger(TrayIcon::Item::Quit);
        QTRY_VERIFY(shownDialog(f.window.get()));
    }

    // What keeps it from connecting, or makes the connect fail, is told once: from the tray while the
    // window is hidden, as a toast in the window when there is no tray. It is never tried again.
    void toldOnce_data() {
        QTest::addColumn<bool>("withTray");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("told");
        QTest::newRow("tray, no line")
            << true << u"no line"_s << u"Norvel加速器|自动连接失败：请先选择加速线路！"_s;
        QTest::newRow("tray, expired")
            << true << u"expired"_s << u"Norvel加速器|自动连接失败：账号已过期，请充值后使用！"_s;
        QTest::newRow("tray, connect fails")
            << true << u"config 500"_s << u"Norvel加速器|自动连接失败：线路维护中"_s;
        QTest::newRow("no tray, no line")
            << false << u"no line"_s << u"error:自动连接失败：请先选择加速线路！"_s;
        QTest::newRow("no tray, connect fails")
            << false << u"config 500"_s << u"error:自动连接失败：线路维护中"_s;
    }
    void toldOnce() {
        QFETCH(bool, withTray);
        QFETCH(QString, setup);
        QFETCH(QString, told);
        AutoStartFixture f(withTray);
        if (setup != u"no line"_s)
            f.storeLine();
        if (setup == u"expired"_s)
            f.replies.insert("/ssr-user/dueDateTime", homeEnvelope(200, u"已过期"_s));
        if (setup == u"config 500"_s)
            f.replies.insert("/ssr-line/v2rayConfig/7/2", homeEnvelope(500, QJsonValue(), u"线路维护中"_s));
        if (!withTray)
            f.window->show(); // as the start shows it without a tray
        f.start();
        QTRY_VERIFY_WITH_TIMEOUT(f.finished(), 5000);
        QTest::qWait(200);
        QVERIFY(!f.home()->state().isConnected());
        QCOMPARE(f.configRequests().size(), setup == u"config 500"_s ? 1 : 0);
        if (withTray) {
            QCOMPARE(f.icon->messages, QStringList{told});
            QVERIFY(!f.window->isVisible());
        } else {
            QCOMPARE(f.feedback->events.filter(u"自动连接失败"_s), QStringList{told});
        }
    }
};

QTEST_MAIN(TstAutoStart)
#include "tst_autostart.moc"
