// Purchases from end to end against the demo service: log in, order a package from the sheet (or a traffic
// reset from the account panel), pay on the payment page as the browser would, refresh the account panel and
// see the new expiry (or the cleared traffic).
#include "../demo/DemoHttp.h"
#include "../screens/store/StoreTestKit.h"
#include "core/api/HttpUtils.h"
#include "core/common/AppCommon.h"
#include "core/common/RecordText.h"
#include "core/store/StoreKeys.h"
#include "ui/kit/BottomSheet.h"
#include "ui/kit/MessageDialog.h"
#include "ui/screens/account/UserTime.h"
#include "ui/screens/store/PackageCard.h"
#include "ui/screens/store/VPNPackagePage.h"

#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {
// The service runs as a separate program, so this must match an account that it has from its
// start.
const QString kDemoUser = u"demo@norvel.example"_s;
const QString kDemoPassword = u"demo1234"_s;
const QString kDueFormat = u"yyyy-MM-dd HH:mm:ss"_s;
} // namespace

// One service process serves the whole class, while each test gets a new ScreenHost and logs in
// again. What a test changes in the service is still there for the next one: the reset test
// expects its 12.5 GB of used traffic after the purchase test has bought a package.
class TstE2ePurchase : public QObject {
    Q_OBJECT

    QProcess m_service;
    quint16 m_port = 0;
    std::unique_ptr<ScreenHost> host;

    // Logs in through the API and keeps the token where the login screen keeps it.
    bool logIn() {
        // Only status 200 sets the flag, so a refused login is not told apart from a missing
        // answer: both end as false when the ten seconds are over.
        bool done = false;
        HttpUtils::instance().post(u"/ssr-user/login"_s,
                                   {{u"email"_s, kDemoUser}, {u"passWord"_s, kDemoPassword}}, host->app,
                                   [&](const BaseResponse &res) {
                                       if (res.statusCode == 200) {
                                           // Stored before the flag is set, so a screen placed
                                           // after logIn() returns true finds the token.
                                           AppCommon::setStorage(StoreKeys::kUserToken, recordText(res.data));
                                           AppCommon::setStorage(StoreKeys::kLoginName, kDemoUser);
                                       }
                                       done = res.statusCode == 200;
                                   });
        return QTest::qWaitFor([&] { return done; }, 10'000);
    }

    QString statusLine(UserTime *panel) { return panel->findChild<QLabel *>(u"statusLine"_s)->text(); }

    // The expiry at the start of the status line.
    QDateTime dueOf(const QString &status) {
        // Takes the text before the first "后到期": "2030-01-31 08:00:00后到期" gives 2030-01-31
        // 08:00:00. Text without that marker comes back whole and does not parse, so an invalid
        // date means the panel has not loaded its expiry yet.
        return QDateTime::fromString(status.section(u"后到期"_s, 0, 0), kDueFormat);
    }

private slots:
    void initTestCase() {
        const QString binary =
            qEnvironmentVariable("NORVEL_BINARY_DIR") + u"/tools/demo-service/norvel-demo-service"_s;
        // The service's error output goes straight to the test's own, which leaves only standard
        // output in readAll() for the match below.
        m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_service.start(binary, {u"--memory"_s, u"--port"_s, u"0"_s, u"--no-line-core"_s});
        QVERIFY2(m_service.waitForStarted(), qPrintable(binary));
        QVERIFY(m_service.waitForReadyRead(20'000));
        const QString console = QString::fromUtf8(m_service.readAll());
        static const QRegularExpression first(u"^listening 127\\.0\\.0\\.1:(\\d+)\\n"_s);
        const QRegularExpressionMatch match = first.match(console);
        QVERIFY2(match.hasMatch(), qPrintable(console));
        m_port = quint16(match.captured(1).toUInt());
    }
    void cleanupTestCase() {
        host.reset();
        // Asked to stop first and killed only if it is still running after five seconds.
        m_service.terminate();
        if (!m_service.waitForFinished(5'000))
            m_service.kill();
    }
    void cleanup() { host.reset(); }
    void init() {
        host = std::make_unique<ScreenHost>();
        Api::setBaseUrlForTests(u"http://127.0.0.1:%1/ssr"_s.arg(m_port));
    }

    void orderPayAndSeeTheNewExpiry() {
        QVERIFY(logIn());
        auto *panel = host->place(new UserTime);
        QTRY_VERIFY_WITH_TIMEOUT(dueOf(statusLine(panel)).isValid(), 10'000);
        const QDateTime before = dueOf(statusLine(panel));
        QTRY_VERIFY(panel->findChild<QLabel *>(u"trafficLine"_s)->text() != u"已用 0 GB / 总计 0 GB"_s);

        // "充值" opens the package sheet; the second package is the three-month one.
        panel->findChild<QPushButton *>(u"rechargeButton"_s)->click();
        VPNPackagePage *page = nullptr;
        // The assignment sits inside the retried condition, so the lookup is repeated until the
        // sheet has built its page.
        QTRY_VERIFY((page = host->window->findChild<VPNPackagePage *>()));
        auto *second = page->findChild<PackageCard *>(u"packageCard1"_s);
        // Cards are numbered from 0, so packageCard1 is the second. Its name arrives with the
        // service's answer, and pressing it earlier would choose a package not yet loaded.
        QTRY_COMPARE_WITH_TIMEOUT(second->accessibleName(), u"季卡"_s, 10'000);
        second->press();
        page->findChild<QPushButton *>(u"buyButton"_s)->click();
        // The opener collects the addresses the client wants opened, which lets the test play the
        // browser itself.
        QTRY_COMPARE_WITH_TIMEOUT(host->opener.opened.size(), 1, 10'000);
        const QUrl payment = host->opener.opened.constFirst();
        QCOMPARE(payment.host(), u"127.0.0.1"_s);

        // A second order while the first is unpaid is refused with the reminder.
        page->findChild<QPushButton *>(u"buyButton"_s)->click();
        MessageDialog *reminder = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((reminder = host->layer<MessageDialog>()), 10'000);
        QCOMPARE(reminder->findChild<QLabel *>(u"dialogTitle"_s)->text(), u"未支付订单提醒"_s);
        reminder->confirmButton()->click();
        // Still one: confirming the reminder opened no further payment page.
        QCOMPARE(host->opener.opened.size(), 1);

        // The browser: load the page, then press "支付", which posts its form.
        DemoHttp browser(u"http://127.0.0.1:%1"_s.arg(m_port));
        const QString page1 = QString::fromUtf8(browser.page(payment.toString()));
        QVERIFY2(page1.contains(u"季卡"_s) && page1.contains(u"支付"_s), qPrintable(page1.left(400)));
        const QString paid = QString::fromUtf8(browser.page(payment.toString(), "action=pay"));
        QVERIFY2(paid.contains(u"支付成功"_s), qPrintable(paid.left(400)));

        // Nothing changes until the user refreshes.
        host->window->findChild<BottomSheet *>()->reject();
        // Gives an unwanted refresh time to show. The old expiry has to be checked before the
        // refresh icon is pressed.
        QTest::qWait(100);
        QCOMPARE(dueOf(statusLine(panel)), before);
        panel->findChild<Pressable *>(u"refreshIcon"_s)->press();
        // The three months count from the old expiry, not from today. Where the day does not
        // exist, Qt takes the last of the month: 2030-01-31 becomes 2030-04-30.
        QTRY_COMPARE_WITH_TIMEOUT(dueOf(statusLine(panel)), before.addMonths(3), 10'000);
        QVERIFY(host->toasts().isEmpty());
    }

    void resetTrafficPayAndSeeItCleared() {
        QVERIFY(logIn());
        auto *panel = host->place(new UserTime);
        // Finds the label anew on each call, so the retrying checks read its current text.
        auto traffic = [panel] { return panel->findChild<QLabel *>(u"trafficLine"_s)->text(); };
        // Fixes the starting point; without it the zero at the end would not prove a change.
        QTRY_VERIFY_WITH_TIMEOUT(traffic().startsWith(u"已用 12.5 GB"_s), 10'000);

        panel->findChild<QPushButton *>(u"resetTrafficLink"_s)->click();
        // The test presses no button here: the host's feedback records the question and answers
        // it, and the payment page follows.
        QTRY_VERIFY_WITH_TIMEOUT(
            host->feedback.events.contains(u"confirm:重置流量需要支付5元，确认要重置吗？"_s), 10'000);
        QTRY_COMPARE_WITH_TIMEOUT(host->opener.opened.size(), 1, 10'000);

        DemoHttp browser(u"http://127.0.0.1:%1"_s.arg(m_port));
        const QString paid =
            QString::fromUtf8(browser.page(host->opener.opened.constFirst().toString(), "action=pay"));
        QVERIFY2(paid.contains(u"流量已重置"_s), qPrintable(paid.left(400)));

        // Paying alone leaves the panel as it was; the refresh below brings the new figure.
        QVERIFY(traffic().startsWith(u"已用 12.5 GB"_s));
        panel->findChild<Pressable *>(u"refreshIcon"_s)->press();
        // The unit belongs to the prefix, so "已用 0.5 GB" would not pass as cleared.
        QTRY_VERIFY_WITH_TIMEOUT(traffic().startsWith(u"已用 0 GB"_s), 10'000);
        QVERIFY(host->toasts().isEmpty());
    }
};

QTEST_MAIN(TstE2ePurchase)
#include "tst_e2e_purchase.moc"
