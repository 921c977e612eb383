// The login screen in its modes, the line list and the recommended lines panel in both looks, from canned
// replies of a local server.
#include "../../tests/support/TestHttpServer.h"

#include "Shots.h"
#include "app/AppFeedback.h"
#include "app/MyApp.h"
#include "core/api/Api.h"
#include "core/common/AppCommon.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"
#include "platform/PlatformServices.h"
#include "platform/fake/FakeDeviceId.h"
#include "ui/kit/AppWindow.h"
#include "ui/kit/LoadingOverlay.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Navigator.h"
#include "ui/kit/Style.h"
#include "ui/screens/lines/RecentConnection.h"
#include "ui/screens/lines/ServerListPage.h"
#include "ui/screens/login/LoginPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
QByteArray linesReply() {
    struct Line {
        int id;
        QString name;
        QString region;
        int users;
        int status;
    };
    const QList<Line> lines{
        {1, u"日本"_s, u"东京 01"_s, 12, 0},    {2, u"德国"_s, u"法兰克福"_s, 3, 0},
        {3, u"荷兰"_s, u"阿姆斯特丹"_s, 27, 0}, {4, u"法国"_s, u"巴黎"_s, 8, -1},
        {5, u"瑞士"_s, u"苏黎世"_s, 0, 0},      {6, u"瑞典"_s, u"斯德哥尔摩"_s, 41, 0},
        {7, u"香港"_s, u"HK 01"_s, 5, 0},       {8, u"../icon"_s, u"未知"_s, 1, 0},
    };
    QJsonArray records;
    for (const Line &l : lines)
        records.append(QJsonObject{{u"id"_s, l.id},
                                   {u"lineName"_s, l.name},
                                   {u"lineRegion"_s, l.region},
                                   {u"ssrAddress"_s, u"10.0.0.%1"_s.arg(l.id)},
                                   {u"tags"_s, u"fast"_s},
                                   {u"userCount"_s, l.users},
                                   {u"status"_s, l.status}});
    // The rows go under "data" in the same envelope that the server's fixed replies use.
    return QJsonDocument(
               QJsonObject{{u"statusCode"_s, 200}, {u"statusText"_s, u"ok"_s}, {u"data"_s, records}})
        .toJson(QJsonDocument::Compact);
}

// Waits up to 3 seconds for a signal, named as text by SIGNAL(), so a misspelt name is not caught
// when compiling. The spy counts only what is sent after it is made: call this before the event
// loop can deliver the reply, or the signal is missed and the full time passes. A timeout is not
// reported; the caller simply goes on.
void waitFor(QObject *object, const char *signal) {
    QSignalSpy spy(object, signal);
    if (spy.isEmpty())
        spy.wait(3000);
}

// A stand-in for the home screen's column, in its background of either look.
QWidget *homeBackground(bool connected, RecentConnection **panel) {
    // The page owns the panel. The caller gets the panel's address through the second argument,
    // because it has to wait for that panel's lines.
    auto *page = new QWidget;
    page->setObjectName(u"homeStandIn"_s);
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(u"#homeStandIn { background: %1; }"_s.arg(
        QColor::fromRgba(connected ? Style::kYellowColor : Style::kGrayColor).name()));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 80, 0, 0);
    *panel = new RecentConnection(page);
    (*panel)->setConnected(connected);
    column->addWidget(*panel);
    column->addStretch(1);
    return page;
}
} // namespace

namespace Shots {

void loginAndLines() {
    // Login always fails and anything not named here succeeds. That is why the same form can show
    // an error after a login, yet move on after a signup or a recovery.
    TestHttpServer server([](const TestHttpServer::Request &request) {
        if (request.target.endsWith("/ssr-line/lines"))
            return TestHttpServer::json(linesReply());
        if (request.target.endsWith("/ssr-user/login"))
            return TestHttpServer::json(R"({"statusCode":500,"statusText":"邮箱或密码错误"})");
        return TestHttpServer::json(R"({"statusCode":200,"statusText":"ok"})");
    });
    Api::setBaseUrlForTests(server.baseUrl());
    // Comes before the first setStorage(), so that the values written here go to memory and not to
    // the user's own store.
    SecureStore::useMemoryBackendForTests();
    // Id 3 is the third row of linesReply(), so the stored default line is one that the list
    // really holds.
    AppCommon::setStorage(StoreKeys::kDefLineId, u"3"_s);

    PlatformServices platform;
    platform.deviceId = std::make_unique<FakeDeviceId>();
    // A login that succeeds opens the home screen: not the one of the home shots, whose platform is gone.
    Navigator::registerRoute(Navigator::kHomeRoute, [] { return new QWidget; });

    AppWindow *window = newWindow();
    auto *root = new MyApp(window, 60 * 1000);
    window->layout()->addWidget(root);
    AppFeedback feedback(root);
    // The feedback is a local object; it is uninstalled further down, before this function
    // returns.
    UserFeedback::install(&feedback);

    // The form's notices hide after a time that scale 0 would make nothing.
    Motion::setTimeScale(1);
    auto *login = new LoginPage(platform);
    root->navigator()->push(login);
    save(u"loginpage-login"_s, window);
    login->findChild<QLineEdit *>(u"userField"_s)->setText(u"demo@norvel.example"_s);
    login->findChild<QLineEdit *>(u"passwordField"_s)->setText(u"wrong-password"_s);
    // The canned login reply carries status 500, so the wait that follows is for the notice text
    // and not for a change of screen.
    login->findChild<QPushButton *>(u"submitButton"_s)->click();
    (void)QTest::qWaitFor([login] { return !login->form()->noticeText().isEmpty(); }, 3000);
    save(u"loginpage-login-500"_s, window);
    login->form()->setMode(LoginForm::Mode::Signup);
    save(u"loginpage-signup"_s, window);
    // The same text as was typed into passwordField for the login, so that the two passwords match
    // and the signup is sent.
    login->findChild<QLineEdit *>(u"confirmPasswordField"_s)->setText(u"wrong-password"_s);
    // The signup gets the general 200 reply, which takes the form on to the code mode awaited
    // next.
    login->findChild<QPushButton *>(u"submitButton"_s)->click();
    (void)QTest::qWaitFor([login] { return login->form()->mode() == LoginForm::Mode::ConfirmCode; }, 3000);
    save(u"loginpage-code"_s, window);
    login->form()->setMode(LoginForm::Mode::Recover);
    // The account typed at the start is used again here. The success reply brings the form back to
    // the login mode, and that is what the next picture shows.
    login->findChild<QPushButton *>(u"submitButton"_s)->click();
    (void)QTest::qWaitFor([login] { return login->form()->mode() == LoginForm::Mode::Login; }, 3000);
    save(u"loginpage-recovered"_s, window);
    // Recover is shot after it has been submitted once, so the mode is set again to bring its
    // empty-handed form back.
    login->form()->setMode(LoginForm::Mode::Recover);
    save(u"loginpage-recover"_s, window);
    // The list needs no lasting notices until a line is picked, so animations are skipped again.
    Motion::setTimeScale(0);

    auto *list = new ServerListPage;
    root->navigator()->push(list);
    // Follows the push directly, with no settling in between, because waitFor() would not see an
    // earlier signal.
    waitFor(list, SIGNAL(linesShown()));
    save(u"serverlist"_s, window);
    Motion::setTimeScale(0.2); // keeps the toast up for the shot
    list->select(1);
    save(u"serverlist-selected-toast"_s, window);
    // Takes the first toast down, so that it cannot appear in the picture of the refused pick.
    root->overlay()->dismiss();
    // The tray connected while the list was open: a pick is refused.
    list = new ServerListPage;
    root->navigator()->push(list);
    waitFor(list, SIGNAL(linesShown()));
    // Set only after the lines are shown, to get the case of a connection made while the list is
    // already open.
    list->setConnected(true);
    list->select(1);
    save(u"serverlist-refused-toast"_s, window);
    root->overlay()->dismiss();
    Motion::setTimeScale(0);
    delete window;
    UserFeedback::install(nullptr);

    // These two pictures need neither the root nor feedback: the panel sits on a plain page, in a
    // new window for each look.
    for (const bool connected : {false, true}) {
        AppWindow *home = newWindow();
        RecentConnection *panel = nullptr;
        home->layout()->addWidget(homeBackground(connected, &panel));
        // homeBackground() has filled in the pointer by now; until then it is null.
        waitFor(panel, SIGNAL(linesShown()));
        settle();
        save(connected ? u"recent-connected"_s : u"recent-disconnected"_s, home);
        delete home;
    }
}

} // namespace Shots
