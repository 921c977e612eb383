/*
 * Runs the login screen inside the application root and follows a form from its fields to the
 * request, the notice, the store and the next screen. A local server answers from a table of
 * replies that each test fills before it submits. After a submit settle() waits until the form is
 * no longer busy; store writes and the change of screen may come later still and are polled for.
 * The same form serves login, sign-up, the mailed code and recovery, and its mode decides what the
 * one submit button sends.
 */
#include "FakeUserFeedback.h"
#include "LogCapture.h"
#include "TestHttpServer.h"

#include "app/MyApp.h"
#include "core/api/Api.h"
#include "core/api/HttpUtils.h"
#include "core/common/BuildSettings.h"
#include "core/store/MemoryStoreBackend.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"
#include "platform/PlatformServices.h"
#include "platform/fake/FakeDeviceId.h"
#include "ui/kit/AppWindow.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Navigator.h"
#include "ui/screens/login/LoginPage.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Answers the confirm dialog on a later turn, as the real dialog does, not inside the close request.
class LaterFeedback : public FakeUserFeedback {
public:
    // All arguments are copied into the timer's function, because the references are no longer
    // valid when it runs on the next turn.
    void confirm(QObject *screen, const QString &message, std::function<void()> onConfirm) override {
        QTimer::singleShot(
            0, [this, screen, message, onConfirm] { FakeUserFeedback::confirm(screen, message, onConfirm); });
    }
};
} // namespace

// The login screen inside the application root, against canned replies of a local server.
class TstLoginPage : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestHttpServer> server;
    // Looked up at each request, so a test can add replies while the server is already running.
    QHash<QByteArray, TestHttpServer::Reply> replies; // by path below /ssr
    std::unique_ptr<LaterFeedback> feedback;
    // Points to the backend that SecureStore handed out in init(), and is replaced for each test.
    MemoryStoreBackend *store = nullptr;
    PlatformServices platform;
    // Owned by platform; kept here so that tests can change the id.
    FakeDeviceId *fakeDevice = nullptr;
    std::unique_ptr<AppWindow> window;
    MyApp *root = nullptr;
    LoginPage *page = nullptr;
    // Null until the home route is opened, so it also tells whether that has happened.
    QWidget *home = nullptr;

    // Replaces the whole content of the field, which is found by its object name.
    void type(const char *field, const QString &text) {
        page->findChild<QLineEdit *>(QLatin1StringView(field))->setText(text);
    }
    void submit() { page->findChild<QPushButton *>(u"submitButton"_s)->click(); }
    // A hidden label counts as no error, whatever text it still holds.
    QString fieldError(const char *label) {
        auto *l = page->findChild<QLabel *>(QLatin1StringView(label));
        return l->isHidden() ? QString() : l->text();
    }
    // Waits for the form to answer the request in flight.
    void settle() { QTRY_VERIFY(!page->form()->isBusy()); }
    // Needs at least one request to have arrived. A body that is not a JSON object gives an empty
    // one.
    QJsonObject lastBody() { return QJsonDocument::fromJson(server->requests().constLast().body).object(); }
    // The default name and password are long enough to pass the form's own checks, so a bare
    // login() does reach the server.
    void login(const QString &name = u"user@example.com"_s, const QString &password = u"secret1"_s) {
        type("userField", name);
        type("passwordField", password);
        submit();
        // When the form refuses the input nothing is in flight, and this passes at once.
        settle();
    }

private slots:
    void initTestCase() {
        // The form's notices stay up for their time, long enough to be read by the test.
        Motion::setTimeScale(1);
        // The plain pointer is taken before the move, after which the local variable is empty.
        auto id = std::make_unique<FakeDeviceId>();
        fakeDevice = id.get();
        platform.deviceId = std::move(id);
        // Registered once for all tests; the function sets the member at the time the route is
        // opened.
        Navigator::registerRoute(Navigator::kHomeRoute, [this] {
            home = new QWidget;
            home->setObjectName(u"homeStandIn"_s);
            return home;
        });
    }
    void init() {
        replies.clear();
        server = std::make_unique<TestHttpServer>([this](const TestHttpServer::Request &r) {
            // Cuts "/ssr" and keeps the empty part before the first slash and two segments after
            // it. "/ssr/ssr-user/registerEmail/new%40example.com" thus becomes
            // "/ssr-user/registerEmail", and one reply serves every address.
            const QByteArray path = r.target.mid(4).split('/').mid(0, 3).join('/');
            // A path without an entry succeeds but carries no data. That is enough for the mail
            // and the password reset, while a login needs data.
            return replies.value(path, TestHttpServer::json(R"({"statusCode":200,"statusText":"ok"})"));
        });
        // Each test has a server of its own, so the client must be pointed at it before anything
        // is sent.
        Api::setBaseUrlForTests(server->baseUrl());
        store = &SecureStore::useMemoryBackendForTests();
        feedback = std::make_unique<LaterFeedback>();
        // Put back for every test, as the device is shared and some tests change its id.
        fakeDevice->id = u"fake-device-0001"_s;
        home = nullptr;
        window = std::make_unique<AppWindow>();
        window->resize(480, 860);
        auto *layout = new QVBoxLayout(window.get());
        root = new MyApp(window.get(), 60 * 1000);
        layout->addWidget(root);
        page = new LoginPage(platform);
        root->navigator()->push(page);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        // The screens go before the feedback and the server that they use.
        window.reset();
        feedback.reset();
        server.reset();
    }

    void validators_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("userError");
        QTest::addColumn<QString>("passwordError");
        // The rows stand on both sides of each limit: a name needs 3 characters and a password 6.
        QTest::newRow("2-character name") << u"ab"_s << u"123456"_s << u"请输入正确的用户名！"_s << QString();
        QTest::newRow("3-character name") << u"abc"_s << u"123456"_s << QString() << QString();
        QTest::newRow("5-character password")
            << u"abc"_s << u"12345"_s << QString() << u"请输入正确的密码！"_s;
        QTest::newRow("6-character password") << u"abc"_s << u"123456"_s << QString() << QString();
    }
    void validators() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, userError);
        QFETCH(QString, passwordError);
        // A refused login keeps the form on screen, so the error labels can still be read for the
        // rows whose input is valid.
        replies.insert("/ssr-user/login", TestHttpServer::json(R"({"statusCode":500,"statusText":"no"})"));
        login(name, password);
        QCOMPARE(fieldError("userError"), userError);
        QCOMPARE(fieldError("passwordError"), passwordError);
        const bool sent = userError.isEmpty() && passwordError.isEmpty();
        // One bad field is enough to hold the request back.
        QCOMPARE(server->requests().size(), sent ? 1 : 0);
    }

    void loginStoresTheKeysAndOpensHome() {
        replies.insert("/ssr-user/login",
                       TestHttpServer::json(R"({"statusCode":200,"statusText":"ok","data":"tok-1"})"));
        // Has to exist before the login to catch what is logged on the way.
        LogCapture log;
        login(u"user@example.com"_s, u"secret1"_s);
        QCOMPARE(server->requests().constFirst().target, "/ssr/ssr-user/login"_ba);
        // Compares the whole object, so an additional field would fail as well.
        QCOMPARE(lastBody(),
                 (QJsonObject{{u"email"_s, u"user@example.com"_s}, {u"passWord"_s, u"secret1"_s}}));
        QTRY_VERIFY(home && root->navigator()->top() == home);
        // Nothing lies below the new home screen, and going back does not leave it.
        QCOMPARE(root->navigator()->depth(), 1);
        QVERIFY(!root->navigator()->requestBack());
        // Only this key is waited for; the three below must be stored by the time it is.
        QTRY_COMPARE(store->values().value(StoreKeys::kLoginName), u"user@example.com"_s);
        QCOMPARE(store->values().value(StoreKeys::kUserToken), u"tok-1"_s);
        QCOMPARE(store->values().value(StoreKeys::kUsername), u"user@example.com"_s);
        QCOMPARE(store->values().value(StoreKeys::kPassword), u"secret1"_s);
        QVERIFY(log.anyContains(u"Name: user@example.com"_s));
        // The name may be logged, the password may not.
        QVERIFY(!log.anyContains(u"secret1"_s));
        // The next request carries the session.
        QObject context;
        bool done = false;
        // The callback holds a reference to a local variable, so the test must not return before
        // it has run.
        HttpUtils::instance().get(u"/ssr-user/getTraffic"_s, &context,
                                  [&](const BaseResponse &) { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(server->requests().constLast().header("token"), "tok-1"_ba);
    }

    // Replies that are not a session: the form says so, nothing is stored, the screen stays.
    void loginFailures_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("notice");
        // A well-formed refusal whose text alone is a megabyte long.
        const QByteArray huge =
            QByteArray(R"({"statusCode":500,"statusText":")") + QByteArray(1024 * 1024, 'x') + "\"}";
        QTest::newRow("500") << QByteArray(R"({"statusCode":500,"statusText":"邮箱或密码错误"})")
                             << u"邮箱或密码错误"_s;
        QTest::newRow("not JSON") << QByteArray("<html>bad gateway</html>") << u"未知错误"_s;
        // The number 200 as a string does not count as success, even with data beside it.
        QTest::newRow("statusCode of the wrong type")
            << QByteArray(R"({"statusCode":"200","data":"t"})") << u"未知错误"_s;
        QTest::newRow("200 without data") << QByteArray(R"({"statusCode":200})") << u"未知错误"_s;
        QTest::newRow("200 with an object")
            << QByteArray(R"({"statusCode":200,"data":{"token":"t"}})") << u"未知错误"_s;
        QTest::newRow("200 with true") << QByteArray(R"({"statusCode":200,"data":true})") << u"未知错误"_s;
        // The notice keeps the first 200 characters and adds an ellipsis, 201 in all.
        QTest::newRow("1 MB text") << huge << QString(200, u'x') + QChar(0x2026);
    }
    void loginFailures() {
        QFETCH(QByteArray, body);
        QFETCH(QString, notice);
        replies.insert("/ssr-user/login", TestHttpServer::json(body));
        login();
        QCOMPARE(page->form()->noticeTitle(), u"Error"_s);
        QCOMPARE(page->form()->noticeText(), notice);
        QCOMPARE(page->form()->mode(), LoginForm::Mode::Login);
        // A wrong store write would come late, so it is given time before the store is said to be
        // empty.
        QTest::qWait(20);
        QVERIFY(store->values().isEmpty());
        QCOMPARE(root->navigator()->top(), page);
        // The form tells of the failure in its own notice, so beyond clearing old messages no
        // feedback may be given.
        for (const QString &e : feedback->events)
            QVERIFY2(e == u"dismiss"_s, qPrintable(e));
    }

    // The service's text is shown as written: markup in it neither formats the notice nor makes the client
    // read a file of this machine.
    void serviceTextIsShownAsWritten() {
        QTemporaryDir dir;
        const QString picture = dir.filePath(u"local.png"_s);
        // A picture that really can be loaded, and tall enough to show in the label's size if it
        // were.
        QImage image(400, 400, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(picture));
        const QString text = u"<img src=\"%1\">"_s.arg(picture);
        // Built as a document because the quotes in the text, and on some systems the path, must
        // be escaped to stay valid JSON.
        replies.insert(
            "/ssr-user/login",
            TestHttpServer::json(QJsonDocument(QJsonObject{{u"statusCode"_s, 500}, {u"statusText"_s, text}})
                                     .toJson(QJsonDocument::Compact)));
        login();
        QCOMPARE(page->form()->noticeText(), text);
        auto *label = page->findChild<QLabel *>(u"loginNoticeText"_s);
        QVERIFY(label);
        // The text shown as written takes a few lines at most. A label that drew the picture would
        // be at least 400 pixels high.
        QVERIFY2(label->sizeHint().height() < image.height(),
                 qPrintable(QString::number(label->sizeHint().height())));
    }

    void unreachableServiceShowsTheTransportText() {
        // The client keeps the address of a server that is gone, so the request fails before there
        // is a reply to read.
        server.reset();
        login();
        QCOMPARE(page->form()->noticeText(), u"未知错误"_s);
    }

    void signUpWithTheCode_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QJsonValue>("sentDevice");
        QTest::newRow("device id") << u"dev-7"_s << QJsonValue(u"dev-7"_s);
        // A missing id must be sent as a JSON null, neither as an empty string nor left out.
        QTest::newRow("no device id") << QString() << QJsonValue(QJsonValue::Null);
    }
    void signUpWithTheCode() {
        QFETCH(QString, device);
        QFETCH(QJsonValue, sentDevice);
        // The page exists already, so this works only because the id is asked for when the request
        // is made.
        fakeDevice->id = device;
        replies.insert("/ssr-user/register", TestHttpServer::json(R"({"statusCode":200,"data":"tok-2"})"));
        page->form()->setMode(LoginForm::Mode::Signup);
        type("userField", u"new@example.com"_s);
        type("passwordField", u"secret1"_s);
        type("confirmPasswordField", u"secret1"_s);
        submit();
        settle();
        // The first submit registers nothing yet; it asks for the mail with the code and moves the
        // form on. The "@" travels as "%40".
        QCOMPARE(server->requests().constLast().target, "/ssr/ssr-user/registerEmail/new%40example.com"_ba);
        QCOMPARE(page->form()->mode(), LoginForm::Mode::ConfirmCode);
        QCOMPARE(page->form()->noticeText(), u"注册成功！"_s);

        // Sends the same request again, with the address taken from the earlier step.
        page->findChild<QPushButton *>(u"resendButton"_s)->click();
        settle();
        QCOMPARE(server->requests().constLast().target, "/ssr/ssr-user/registerEmail/new%40example.com"_ba);
        QCOMPARE(page->form()->noticeText(), u"新的邮件已经发送，请注意查看！"_s);

        type("codeField", u"123456"_s);
        submit();
        settle();
        QCOMPARE(server->requests().constLast().target, "/ssr/ssr-user/register"_ba);
        // Only the code was typed on this step, so name and password must have been kept from the
        // first one.
        QCOMPARE(lastBody(), (QJsonObject{{u"email"_s, u"new@example.com"_s},
                                          {u"passWord"_s, u"secret1"_s},
                                          {u"deviceId"_s, sentDevice},
                                          {u"randomCode"_s, u"123456"_s}}));
        QTRY_VERIFY(home && root->navigator()->top() == home);
        QTRY_COMPARE(store->values().value(StoreKeys::kLoginName), u"new@example.com"_s);
        QCOMPARE(store->values().value(StoreKeys::kUserToken), u"tok-2"_s);
        // Unlike a login, a sign-up stores the token and the name but not the password.
        QVERIFY(!store->values().contains(StoreKeys::kPassword));
    }

    void wrongCodeStaysOnTheCodeStep() {
        replies.insert(
            "/ssr-user/register",
            TestHttpServer::json(R"({"statusCode":500,"statusText":"验证码错误或已过期，请重新获取"})"));
        // Goes straight to the code step, so nothing but the code has been entered.
        page->form()->setMode(LoginForm::Mode::ConfirmCode);
        type("codeField", u"000000"_s);
        submit();
        settle();
        QCOMPARE(page->form()->mode(), LoginForm::Mode::ConfirmCode);
        QCOMPARE(page->form()->noticeText(), u"验证码错误或已过期，请重新获取"_s);
        QVERIFY(store->values().isEmpty());
    }

    void recovery_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QByteArray>("target");
        // The slash in the name is sent as "%2F", or it would split the address into two path
        // segments.
        QTest::newRow("device id") << u"dev-7"_s
                                   << "/ssr/ssr-user/resetPassword/a%2Fb%40example.com/dev-7"_ba;
        // A path cannot leave a segment out, so the missing id appears as the word "null".
        QTest::newRow("no device id")
            << QString() << "/ssr/ssr-user/resetPassword/a%2Fb%40example.com/null"_ba;
    }
    void recovery() {
        QFETCH(QString, device);
        QFETCH(QByteArray, target);
        fakeDevice->id = device;
        page->form()->setMode(LoginForm::Mode::Recover);
        type("userField", u"a/b@example.com"_s);
        submit();
        settle();
        QCOMPARE(server->requests().constLast().target, target);
        QCOMPARE(page->form()->mode(), LoginForm::Mode::Login);
        // The reply carries no password; the one shown comes from the build settings.
        QCOMPARE(page->form()->noticeText(),
                 u"密码重置成功\n重置后密码："_s + QString::fromUtf8(BuildSettings::kRecoveryPassword));
        // A reset does not log the user in.
        QVERIFY(store->values().isEmpty());
    }

    void closeAsksFirst_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("取消") << false;
        QTest::newRow("确定") << true;
    }
    void closeAsksFirst() {
        QFETCH(bool, answer);
        feedback->confirmAnswer = answer;
        // The window must hold back a close request, or it would be gone before the question is
        // asked.
        QVERIFY(window->isPreventClose());
        window->close();
        // The answer comes on a later turn, so close() has returned by then without closing
        // anything.
        QTRY_COMPARE(feedback->events, QStringList{u"confirm:确认退出吗？"_s});
        // Only a confirmed question closes the window; after "取消" it stays where it was.
        QTRY_COMPARE(window->isVisible(), !answer);
    }
};

QTEST_MAIN(TstLoginPage)
#include "tst_loginpage.moc"
