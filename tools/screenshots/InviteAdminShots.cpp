/*
 * Takes pictures of the invitation page, its records and the admin page, all fed by one local
 * server. Three flags, which the server's handler reads by reference, switch its replies between
 * filled, empty and failed records and slow down the user reply after a top-up. A flag must
 * therefore be set before the step that sends the request. Each block has a window of its own and
 * deletes it, so nothing carries over from one page to the next.
 */
#include "Shots.h"

#include "app/AppFeedback.h"
#include "app/MyApp.h"
#include "core/api/Api.h"
#include "ui/kit/AppWindow.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Navigator.h"
#include "ui/kit/NetworkImage.h"
#include "ui/screens/admin/AdminPage.h"
#include "ui/screens/invite/Share.h"
#include "ui/screens/invite/ShareList.h"
#include "ui/screens/invite/ShareQrCard.h"

#include "../../tests/support/TestHttpServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The second record's text is far longer than the others, so the list is also seen with a row that
// has to fit a long text.
const QByteArray kRecords = R"({"statusCode":200,"data":[
    {"email":"li.wei@example.com","content":"注册奖励","createTime":"2024-05-01 10:00:00"},
    {"email":"zhang.min@example.com","content":"好友首次充值年度套餐，获得返利时长三十天，已自动发放到您的账户，请在我的时长中查看","createTime":"2024-05-03 18:22:41"},
    {"email":"chen.jie@example.com","content":"季度套餐返利","createTime":"2024-05-09 08:15:00"},
    {"email":"wang.fang@example.com","content":"注册奖励","createTime":"2024-06-12 21:40:13"},
    {"email":"zhao.lei@example.com","content":"月度套餐返利","createTime":"2024-06-30 12:00:00"}]})";

// Serves both the first search for the user and the reload after a top-up.
const QByteArray kUser = R"({"statusCode":200,"statusText":"查询成功","data":{"email":"demo@norvel.example",
    "createTime":"2024-03-18T09:12:45.000","dueDate":"2025-03-18T09:12:45.000"}})";

// The pictures of the invitation page, from the demo service's files beside the sources.
QByteArray demoPicture(const QString &name) {
    // The path climbs four folders from the executable, so it fits only a build folder at that
    // depth below the source root. If the file cannot be opened, the reply is empty and the run
    // goes on.
    QFile file(QCoreApplication::applicationDirPath() + u"/../../../../tools/demo-service/static/"_s + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void wait(int ms) {
    // The event loop runs for the given time, then settle() adds at least 100 ms: wait(300) takes
    // 400 ms or more.
    QTest::qWait(ms);
    Shots::settle();
}
} // namespace

namespace Shots {

void inviteAndAdmin() {
    // Declared before the server, so the flags outlive the handler that refers to them.
    bool emptyRecords = false;
    bool failedRecords = false;
    bool toppedUp = false;
    TestHttpServer server([&](const TestHttpServer::Request &r) {
        if (r.target.endsWith("/ssr-invite/myUrl"))
            return TestHttpServer::json(R"({"statusCode":200,"data":"K7QX2M"})");
        if (r.target.endsWith("/ssr-invite/inviteInfo"))
            return TestHttpServer::json(
                u"{\"statusCode\":200,\"data\":\"1. 将推广链接或二维码分享给好友，好友使用您的邀请码注册。\\n"
                u"2. 好友每次充值后，您将获得其购买时长10%的返利时长，自动发放到您的账户。\\n"
                u"3. 邀请人数不设上限，返利记录可在“我的记录”中查看。\"}"_s.toUtf8());
        // This must stand before the plain myInvites branch, which would otherwise answer first.
        if (r.target.endsWith("/ssr-invite/myInvites") && failedRecords)
            return TestHttpServer::json(R"({"statusCode":500,"statusText":"服务维护中"})");
        if (r.target.endsWith("/ssr-invite/myInvites"))
            return TestHttpServer::json(emptyRecords ? QByteArray(R"({"statusCode":200,"data":[]})")
                                                     : kRecords);
        if (r.target.contains("/ssr-user/topUp/"))
            return TestHttpServer::json(R"({"statusCode":200,"statusText":"充值成功"})");
        // Tested before the plain findByEmail branch further down, which serves the same path
        // without a delay until a top-up has been made.
        if (r.target.contains("/ssr-user/findByEmail/") && toppedUp) {
            TestHttpServer::Reply slow = TestHttpServer::json(kUser);
            slow.delayMs = 2000; // the reload after a top-up, still under way in the shot
            return slow;
        }
        if (r.target.endsWith("/invite-bg.png"))
            return TestHttpServer::json(demoPicture(u"invite-bg.png"_s));
        if (r.target.endsWith("/icon.png"))
            return TestHttpServer::json(demoPicture(u"icon.png"_s));
        if (r.target.contains("/ssr-user/findByEmail/"))
            return TestHttpServer::json(kUser);
        return TestHttpServer::json(R"({"statusCode":404,"statusText":"接口不存在"})");
    });
    Api::setBaseUrlForTests(server.baseUrl());

    {
        AppWindow *window = newWindow();
        auto *share = new Share;
        // Both pictures are pointed at the local server before the wait, so that they have arrived
        // when the page is shot.
        share->background()->setUrl(QUrl(server.baseUrl() + u"/static/invite-bg.png"_s));
        share->qrCard()->icon()->setUrl(QUrl(server.baseUrl() + u"/static/icon.png"_s));
        window->layout()->addWidget(share);
        wait(400);
        save(u"invite-share"_s, window);
        share->openActions();
        save(u"invite-share-actions"_s, window);
        closeLayers(window);
        delete window;
    }
    for (const bool empty : {false, true}) {
        // Set before the page exists, so its request meets the right reply.
        emptyRecords = empty;
        AppWindow *window = newWindow();
        window->layout()->addWidget(new ShareList);
        wait(300);
        save(empty ? u"invite-records-empty"_s : u"invite-records"_s, window);
        delete window;
    }
    {
        // A failed request is told, not shown as no records.
        failedRecords = true;
        AppWindow *window = newWindow();
        auto *root = new MyApp(window, 60 * 1000);
        window->layout()->addWidget(root);
        AppFeedback feedback(root);
        // This block needs the full root with its feedback: the other pages here are put straight
        // into the window, with no feedback installed, and could show no toast.
        UserFeedback::install(&feedback);
        // Set before the push, since the failed reply can arrive as soon as save() settles.
        Motion::setTimeScale(0.2); // keeps the toast up for the shot
        root->navigator()->push(new ShareList);
        save(u"invite-records-failed"_s, window);
        Motion::setTimeScale(0);
        UserFeedback::install(nullptr);
        delete window;
        failedRecords = false;
    }
    {
        AppWindow *window = newWindow();
        auto *admin = new AdminPage;
        window->layout()->addWidget(admin);
        save(u"admin-empty"_s, window);
        admin->findChild<QLineEdit *>(u"accountField"_s)->setText(u"demo@norvel.example"_s);
        admin->findChild<QPushButton *>(u"findButton"_s)->click();
        wait(300);
        save(u"admin-user"_s, window);
        // A top-up's buttons stay disabled until the new end date is shown.
        toppedUp = true;
        // The flag set above puts the reload on the slow branch. The wait and the settling in
        // save() take about half a second together, well inside the 2000 ms delay, so the picture
        // still shows the page waiting.
        admin->findChild<QPushButton *>(u"topUp1"_s)->click();
        wait(300);
        save(u"admin-topping-up"_s, window);
        // Lets the delayed reply arrive before the page is deleted.
        wait(2000);
        delete window;
    }
    // The server ends with this function, so Api must not go on using its address.
    Api::resetForTests();
}

} // namespace Shots
