/*
 * Checks the administrator page and the invitation screens against a demo service in this process,
 * without going through the login screen. Each test starts a new service on a free port, signs in
 * over plain HTTP and puts the token where the screens look for it, so the account chosen decides
 * what they may do. The screens then make their own requests, and a fake feedback object records
 * the messages they would show. Expected values come from the service or from the state before a
 * click.
 */
#include "DemoDatabase.h"
#include "DemoHttp.h"
#include "DemoService.h"
#include "core/api/Api.h"
#include "core/common/AppCommon.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"
#include "ui/kit/Motion.h"
#include "ui/screens/admin/AdminPage.h"
#include "ui/screens/invite/InviteRecordModel.h"
#include "ui/screens/invite/Share.h"
#include "ui/screens/invite/ShareList.h"

#include "FakeUserFeedback.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

// The invitation screens and the administrator page against the demo service, signed in as its accounts.
class TstInviteAdminDemo : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<DemoService> m_service;
    std::unique_ptr<DemoHttp> m_http;
    std::unique_ptr<FakeUserFeedback> m_feedback;

    // An empty token means the sign-in failed, so callers check the result before they open a
    // screen.
    QByteArray signIn(const QString &email, const QString &password) {
        const QByteArray token = m_http->login(email, password);
        AppCommon::setStorage(StoreKeys::kUserToken, QString::fromUtf8(token));
        return token;
    }
    // Leaves out the dismissals, so the checks count messages and not how often one was closed.
    QStringList told() const {
        QStringList out = m_feedback->events;
        out.removeAll(u"dismiss"_s);
        return out;
    }
    void find(AdminPage &page, const QString &account) {
        page.findChild<QLineEdit *>(u"accountField"_s)->setText(account);
        page.findChild<QPushButton *>(u"findButton"_s)->click();
    }

private slots:
    // A time scale of 0 keeps animations from holding up the checks.
    void initTestCase() { Motion::setTimeScale(0); }
    void init() {
        // Replaced before each test, so a token from the previous account is not carried over.
        SecureStore::useMemoryBackendForTests();
        ServiceOptions options;
        options.port = 0;
        options.memory = true;
        options.lineCore = false;
        m_service = std::make_unique<DemoService>(options);
        QString error;
        QVERIFY2(m_service->open(&error), qPrintable(error));
        QVERIFY2(m_service->listen(&error) != 0, qPrintable(error));
        m_http = std::make_unique<DemoHttp>(u"http://127.0.0.1:%1"_s.arg(m_service->port()));
        Api::setBaseUrlForTests(u"http://127.0.0.1:%1/ssr"_s.arg(m_service->port()));
        m_feedback = std::make_unique<FakeUserFeedback>();
    }
    // The client goes before the service it talks to, and the base URL is reset last, once nothing
    // uses it.
    void cleanup() {
        m_feedback.reset();
        m_http.reset();
        m_service.reset();
        Api::resetForTests();
    }

    void administratorFindsAndTopsUp() {
        QVERIFY(!signIn(DemoDatabase::kAdminEmail, DemoDatabase::kAdminPassword).isEmpty());
        AdminPage page;
        page.show();
        find(page, DemoDatabase::kDemoUserEmail);
        QTRY_COMPARE(page.email(), DemoDatabase::kDemoUserEmail);
        const QDateTime before = QDateTime::fromString(page.dueDate(), u"yyyy-MM-dd HH:mm:ss"_s);
        QVERIFY(before.isValid());
        page.findChild<QPushButton *>(u"topUp3"_s)->click();
        // Any change ends the wait; the next check decides whether it was the right one.
        QTRY_VERIFY(page.dueDate() != before.toString(u"yyyy-MM-dd HH:mm:ss"_s));
        // The 3 in the button's name is no number of months: the expiry moves by twelve, from
        // 2030-05-10 to 2031-05-10. Only dates are compared, so the time of day does not matter.
        QCOMPARE(QDateTime::fromString(page.dueDate(), u"yyyy-MM-dd HH:mm:ss"_s).date(),
                 before.date().addMonths(12));
        QCOMPARE(told().size(), 1);
        QVERIFY(told().first().startsWith(u"success:"_s));
    }

    void userGetsTheRefusal() {
        QVERIFY(!signIn(DemoDatabase::kDemoUserEmail, DemoDatabase::kDemoUserPassword).isEmpty());
        AdminPage page;
        page.show();
        find(page, DemoDatabase::kAdminEmail);
        // Comparing the whole list also proves that nothing else was reported, and the empty email
        // that no account was filled in.
        QTRY_COMPARE(told(), QStringList{u"error:无权限：该操作仅限管理员"_s});
        QVERIFY(page.email().isEmpty());
    }

    void invitationPageAndRecords() {
        const QByteArray token = signIn(DemoDatabase::kDemoUserEmail, DemoDatabase::kDemoUserPassword);
        QVERIFY(!token.isEmpty());
        // Asked from the service directly, so the screen is compared with the real answer and not
        // with a fixed text.
        const QString code = m_http->get(u"/ssr-invite/myUrl"_s, token).value(u"data"_s).toString();
        QVERIFY(!code.isEmpty());
        Share share;
        share.show();
        QTRY_COMPARE(share.inviteCode(), code);
        QTRY_VERIFY(!share.inviteText().isEmpty());
        ShareList list;
        list.show();
        QTRY_VERIFY(list.model()->rowCount() > 0);
        const InviteRecord first = list.model()->records().first();
        QVERIFY(first.email.contains(u'@'));
        QVERIFY(!first.createTime.isEmpty());
        // One loading message in all for both screens, and no error.
        QVERIFY(told().size() == 1 && told().first() == u"loading:查询中..."_s);
    }
};

QTEST_MAIN(TstInviteAdminDemo)
#include "tst_inviteadmin_demo.moc"
