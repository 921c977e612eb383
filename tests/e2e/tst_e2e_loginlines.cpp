/*
 * Drives the login screen, the line list and the recommended lines panel against a demo service
 * inside this process, then checks what reached the keychain. Each test gets its own service on a
 * free port, a base URL pointed at it and a new window opened on the login route; cleanup takes
 * them down in reverse. Tests fill fields by object name, click, and wait on the event loop,
 * because the answers come over HTTP. Routes are registered once for the whole run, and building
 * the home route sets the panel pointer that the tests look through.
 */
#include "DemoDatabase.h"
#include "DemoService.h"
#include "app/AppFeedback.h"
#include "app/MyApp.h"
#include "core/api/Api.h"
#include "core/store/KeychainStoreBackend.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"
#include "platform/PlatformServices.h"
#include "platform/fake/FakeDeviceId.h"
#include "ui/kit/AppWindow.h"
#include "ui/kit/LoadingOverlay.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Navigator.h"
#include "ui/kit/WindowedList.h"
#include "ui/screens/lines/RecentCard.h"
#include "ui/screens/lines/RecentConnection.h"
#include "ui/screens/lines/ServerListPage.h"
#include "ui/screens/lines/ServerListRow.h"
#include "ui/screens/login/LoginPage.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QString kKeychainService = u"NorvelE2eLoginLines"_s;

// What the keychain holds under `key`, read by a store that starts empty, as the next run of the client
// would.
std::optional<QString> persisted(const QString &key) {
    QObject context;
    bool written = false;
    // Waits for the running store's pending writes first, since a read made before they land would
    // show the previous value or none. After ten seconds the helper gives up and returns a text in
    // parentheses, so that a comparison fails with the cause in its message.
    SecureStore::instance().whenWritten(&context, [&] { written = true; });
    if (!QTest::qWaitFor([&] { return written; }, 10000))
        return u"(writes not done)"_s;
    SecureStore fresh(std::make_unique<KeychainStoreBackend>(kKeychainService));
    // The outer optional says whether an answer came, the inner one whether the key holds a value.
    // A missing key therefore ends the wait and is returned as nullopt instead of running into the
    // timeout.
    std::optional<std::optional<QString>> value;
    fresh.read(key, &context, [&](std::optional<QString> v) { value = v; });
    if (!QTest::qWaitFor([&] { return value.has_value(); }, 10000))
        return u"(no answer)"_s;
    return *value;
}
} // namespace

// Log in and sign up through the real login screen against the demo service, then pick a line on the line
// list: the choice reaches the keychain and the recommended lines panel of the home screen follows it.
class TstE2eLoginLines : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<DemoService> service;
    QStringList console;
    PlatformServices platform;
    std::unique_ptr<AppWindow> window;
    std::unique_ptr<AppFeedback> feedback;
    // Owned by the window through Qt's parent chain, so it is valid only between init and cleanup.
    MyApp *root = nullptr;
    // Set whenever the home route is built. QPointer turns null when that screen is destroyed, so
    // homeShown() answers false before the first home screen and after its end.
    QPointer<RecentConnection> panel;

    // Looked up on every call, because the top page changes during a journey. It is null while
    // another page is on top, so type() and submit() may be called only while the login page is
    // showing.
    LoginPage *loginPage() { return qobject_cast<LoginPage *>(root->navigator()->top()); }
    void type(const char *field, const QString &text) {
        loginPage()->findChild<QLineEdit *>(QLatin1StringView(field))->setText(text);
    }
    void submit() { loginPage()->findChild<QPushButton *>(u"submitButton"_s)->click(); }
    // The panel's parent is the widget the home route built, so this compares the top page with
    // that very widget, not with a route name.
    bool homeShown() { return panel && root->navigator()->top() == panel->parentWidget(); }

private slots:
    void initTestCase() {
        // A skip in initTestCase skips every test of the class, so nothing is written to the
        // user's own keychain.
        if (!qEnvironmentVariableIsSet("NORVEL_TEST_SESSION"))
            QSKIP("run inside scripts/with-test-session, which provides a private keychain");
        Motion::setTimeScale(0.05);
        platform.deviceId = std::make_unique<FakeDeviceId>();
        Navigator::registerRoute(Navigator::kHomeRoute, [this] {
            // The home screen's column as far as this journey needs it: the recommended lines panel.
            auto *home = new QWidget;
            auto *column = new QVBoxLayout(home);
            panel = new RecentConnection(home);
            column->addWidget(panel);
            column->addStretch(1);
            return home;
        });
        Navigator::registerRoute(u"/login"_s, [this] { return new LoginPage(platform); });
        Navigator::registerRoute(u"/serverList"_s, [] { return new ServerListPage; });
    }

    void init() {
        ServiceOptions options;
        // With port 0 the system picks a free port; the base URL below is built from the port the
        // service then reports.
        options.port = 0;
        options.memory = true;
        options.lineCore = false;
        service = std::make_unique<DemoService>(options);
        console.clear();
        // Connected before open() and listen() so that no line is missed. The sign-up test reads
        // its code from here.
        connect(service.get(), &DemoService::consoleLine, this,
                [this](const QString &line) { console << line; });
        QString error;
        QVERIFY2(service->open(&error), qPrintable(error));
        QVERIFY2(service->listen(&error) != 0, qPrintable(error));
        Api::setBaseUrlForTests(u"http://127.0.0.1:%1/ssr"_s.arg(service->port()));
        // Must be the service name persisted() reads with, or the two would look at different
        // entries.
        SecureStore::useBackendForTests(std::make_unique<KeychainStoreBackend>(kKeychainService));

        window = std::make_unique<AppWindow>();
        window->resize(480, 860);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new MyApp(window.get(), 60 * 1000);
        layout->addWidget(root);
        feedback = std::make_unique<AppFeedback>(root);
        UserFeedback::install(feedback.get());
        window->show();
        QVERIFY(root->navigator()->pushNamed(u"/login"_s));
    }

    void cleanup() {
        // Uninstalled before it is destroyed, so that no screen reports to a dead object. The
        // feedback was built on root, which the window owns, so it goes before the window; the
        // service outlasts them both.
        UserFeedback::install(nullptr);
        feedback.reset();
        window.reset();
        service.reset();
    }

    void logInAndPickALine() {
        type("userField", DemoDatabase::kDemoUserEmail);
        type("passwordField", DemoDatabase::kDemoUserPassword);
        submit();
        QTRY_VERIFY_WITH_TIMEOUT(homeShown(), 10000);
        // More than one card is needed, because the row at index 1 is picked below.
        QTRY_VERIFY_WITH_TIMEOUT(panel->cards()->count() > 1, 10000);
        QCOMPARE(persisted(StoreKeys::kLoginName), DemoDatabase::kDemoUserEmail);
        QVERIFY(!persisted(StoreKeys::kUserToken).value_or(QString()).isEmpty());

        QVERIFY(root->navigator()->pushNamed(u"/serverList"_s));
        auto *page = qobject_cast<ServerListPage *>(root->navigator()->top());
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->rows()->count() == panel->cards()->count(), 10000);
        // A copy, since it is still compared after the click has left the list page. The
        // description check ties the row at index 1 to the entity at index 1 before anything is
        // clicked.
        const ServerEntity line = page->lines().at(1);
        auto *row = qobject_cast<ServerListRow *>(page->rows()->itemAt(1));
        QCOMPARE(row->selectButton()->accessibleDescription(), line.name);
        row->selectButton()->click();

        // Nothing here pops the list: choosing a line has to lead back to the home screen by
        // itself.
        QTRY_VERIFY(homeShown());
        QCOMPARE(root->overlay()->text(), u"已为您切换至【"_s + line.name + u"】加速节点"_s);
        QTRY_COMPARE(panel->highlightedId(), std::optional<QString>(QString::number(line.id)));
        QCOMPARE(persisted(StoreKeys::kDefLineId), QString::number(line.id));
        // Name and cipher are joined by a hyphen: a line named "A" with cipher "B" is stored as
        // "A-B".
        QCOMPARE(persisted(StoreKeys::kDefRegion), line.name + u'-' + line.cipher);
        QCOMPARE(persisted(StoreKeys::kDefLine), line.host);
    }

    void signUpWithThePrintedCode() {
        // The time in milliseconds makes the address new for each run, so a login name left in the
        // keychain by an earlier test cannot satisfy the check at the end.
        const QString email = u"e2e-%1@example.com"_s.arg(QDateTime::currentMSecsSinceEpoch());
        loginPage()->form()->setMode(LoginForm::Mode::Signup);
        type("userField", email);
        type("passwordField", u"secret12"_s);
        type("confirmPasswordField", u"secret12"_s);
        submit();
        // The first submit only asks for a code. The form changes mode once the service has
        // answered, and the console is searched after that.
        QTRY_COMPARE_WITH_TIMEOUT(loginPage()->form()->mode(), LoginForm::Mode::ConfirmCode, 10000);
        static const QRegularExpression codeLine(u"^sign-up code for (\\S+): (\\d{6})$"_s);
        QString code;
        // Only a line for this address counts, and the last match wins if several codes were
        // printed.
        for (const QString &line : console)
            if (const auto m = codeLine.match(line); m.hasMatch() && m.captured(1) == email)
                code = m.captured(2);
        QVERIFY2(!code.isEmpty(), qPrintable(console.join(u'\n')));
        type("codeField", code);
        submit();
        QTRY_VERIFY_WITH_TIMEOUT(homeShown(), 10000);
        QCOMPARE(persisted(StoreKeys::kLoginName), email);
        QVERIFY(!persisted(StoreKeys::kUserToken).value_or(QString()).isEmpty());
    }
};

QTEST_MAIN(TstE2eLoginLines)
#include "tst_e2e_loginlines.moc"
