// The account panel, the package sheet and the coupon list, rendered against a local server with canned
// replies.
#include "Shots.h"
#include "TestHttpServer.h"
#include "app/AppFeedback.h"
#include "app/MyApp.h"
#include "core/api/Api.h"
#include "core/common/AppCommon.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"
#include "ui/kit/AppWindow.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Navigator.h"
#include "ui/kit/Style.h"
#include "ui/screens/account/UserTime.h"
#include "ui/screens/store/CouponList.h"
#include "ui/screens/store/VPNPackagePage.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Wraps data in a success reply. The failing replies further down are written out by hand, since
// the status here is fixed at 200.
QByteArray envelope(const QJsonValue &data) {
    return QJsonDocument(QJsonObject{{u"statusCode"_s, 200}, {u"statusText"_s, u""_s}, {u"data"_s, data}})
        .toJson(QJsonDocument::Compact);
}

// The order matters: selectCard(2) is meant for the third entry, and the shot with two packages
// takes entries 0 and 1.
QJsonArray packages() {
    return {QJsonObject{{u"name"_s, u"月卡"_s}, {u"amount"_s, 30}, {u"desc"_s, u"新用户专享"_s}},
            QJsonObject{{u"name"_s, u"季卡"_s}, {u"amount"_s, 80}, {u"desc"_s, u"限时已优惠10元"_s}},
            QJsonObject{{u"name"_s, u"年卡"_s}, {u"amount"_s, 298}, {u"desc"_s, u"已优惠62元"_s}}};
}

QJsonArray coupons() {
    const auto coupon = [](const QString &name, const QString &content, const QString &until,
                           const QJsonValue &id) {
        return QJsonObject{{u"discountsName"_s, name},
                           {u"discountsContent"_s, content},
                           {u"loseTime"_s, until},
                           {u"goodsId"_s, id}};
    };
    // The last coupon has its goodsId as the text "1" while the others have numbers, so the list
    // is drawn from both forms; the id parameter is a QJsonValue for this reason.
    return {coupon(u"月卡九折券"_s, u"购买月卡立减3元"_s, u"2027-03-31 23:59:59"_s, 1),
            coupon(u"季卡满减券"_s, u"购买季卡立减10元"_s, u"2027-06-30 23:59:59"_s, 2),
            coupon(u"流量重置券"_s, u"重置流量半价"_s, u"2027-01-15 23:59:59"_s, 4),
            coupon(u"新人礼包"_s, u"任意套餐可用"_s, u"2027-12-31 23:59:59"_s, u"1"_s)};
}

// A root with a plain screen of the home colours, so panels are seen on the background they live on.
struct Stage {
    // The window must stay declared before app, because members are initialised in this order and
    // app is built on the window.
    AppWindow *window = Shots::newWindow();
    MyApp *app = new MyApp(window, 0);

    Stage() {
        // A signed-in user: the splash gives way to the home route, not the login screen.
        SecureStore::useMemoryBackendForTests();
        // The token has to be stored before settle lets the application run on, or the splash
        // would not find a signed-in user.
        AppCommon::setStorage(StoreKeys::kUserToken, u"shot-token"_s);
        window->layout()->addWidget(app);
        Shots::settle();
    }
    // Adding app to the window's layout made it a child of the window, so this one delete takes
    // app with it.
    ~Stage() { delete window; }

    // Puts the panel on a screen in the colour of the given state and pushes that screen. The
    // screen is returned so that a sheet can be opened on it. The flag colours only the
    // background; the panel must be told its state separately.
    QWidget *homeLike(bool connected, QWidget *panel) {
        auto *screen = new QWidget;
        screen->setObjectName(u"shotHome"_s);
        screen->setAttribute(Qt::WA_StyledBackground);
        // The selector names this one object, so the background does not spread to the panel
        // inside it.
        screen->setStyleSheet(u"#shotHome { background: %1; }"_s.arg(
            QColor::fromRgba(connected ? Style::kYellowColor : Style::kGrayColor).name()));
        auto *column = new QVBoxLayout(screen);
        // The panel starts 200 pixels from the top, and the stretch below it takes the spare
        // height, so the panel is not pulled apart.
        column->setContentsMargins(0, 200, 0, 0);
        column->addWidget(panel);
        column->addStretch();
        app->navigator()->push(screen);
        return screen;
    }
};
} // namespace

namespace Shots {

void accountAndStore() {
    // Keyed by the exact request target. The server's handler holds a reference to this table, so
    // a later insert replaces a reply for the requests that follow; the table is declared before
    // the server in order to outlive it.
    QHash<QByteArray, QByteArray> replies{
        {"/ssr/ssr-user/dueDateTime", envelope(u"2027-03-31 18:30:00"_s)},
        {"/ssr/ssr-user/getTraffic",
         envelope(QJsonObject{{u"used"_s, 1.5}, {u"total"_s, 100}, {u"resetDay"_s, 12}})},
        {"/ssr/ssr-pay-order/goodList", envelope(packages())},
        {"/ssr/ssr-coupon-user/myCouponList", envelope(coupons())},
    };
    TestHttpServer server([&replies](const TestHttpServer::Request &request) {
        // A target that is not in the table gets a body with status 404 instead of an empty reply.
        return TestHttpServer::json(replies.value(request.target, R"({"statusCode":404})"));
    });
    // Set before the first Stage is built, so that requests made while it starts already go to the
    // local server.
    Api::setBaseUrlForTests(server.baseUrl());

    for (const bool connected : {false, true}) {
        // A new Stage for each shot or pair of shots keeps pushed screens and open sheets from
        // carrying over into the next one.
        Stage stage;
        auto *panel = new UserTime;
        stage.homeLike(connected, panel);
        panel->setConnected(connected);
        save(connected ? u"account-connected"_s : u"account-disconnected"_s, stage.window);
    }
    {
        // The field that held a date now holds a text meaning "expired". It is not put back, so
        // the stages below get this reply too.
        replies.insert("/ssr/ssr-user/dueDateTime", envelope(u"已过期"_s));
        Stage stage;
        auto *panel = new UserTime;
        stage.homeLike(false, panel);
        save(u"account-expired"_s, stage.window);
    }
    {
        Stage stage;
        QWidget *home = stage.homeLike(false, new QWidget);
        VPNPackagePage::openSheet(home);
        save(u"package-sheet"_s, stage.window);
        // Cards count from 0, so 2 is the third one, the yearly package at 298. The sheet is a
        // part of the window's object tree, which is why it is looked up there.
        if (auto *page = stage.window->findChild<VPNPackagePage *>())
            page->selectCard(2);
        save(u"package-sheet-third"_s, stage.window);
    }
    {
        // Leaves the monthly package at 30 and the quarterly one at 80, to show the sheet with
        // fewer cards.
        replies.insert("/ssr/ssr-pay-order/goodList",
                       envelope(QJsonArray{packages().at(0), packages().at(1)}));
        Stage stage;
        VPNPackagePage::openSheet(stage.homeLike(false, new QWidget));
        save(u"package-sheet-two-packages"_s, stage.window);
    }
    {
        Stage stage;
        stage.app->navigator()->push(new CouponList);
        save(u"coupons"_s, stage.window);
    }
    {
        // An empty list with status 200 is a valid answer, unlike the status 500 further down, and
        // has a shot of its own.
        replies.insert("/ssr/ssr-coupon-user/myCouponList", envelope(QJsonArray()));
        Stage stage;
        stage.app->navigator()->push(new CouponList);
        save(u"coupons-empty"_s, stage.window);
    }
    // Failures are told, not shown as nothing there.
    Motion::setTimeScale(0.2); // keeps the toasts up for the shots
    {
        replies.insert("/ssr/ssr-coupon-user/myCouponList",
                       R"({"statusCode":500,"statusText":"服务维护中"})");
        Stage stage;
        // Declared after stage, so it is destroyed while the app it was built on still exists. It
        // is installed before the screen is pushed, so that a failure during loading has somewhere
        // to be shown.
        AppFeedback feedback(stage.app);
        UserFeedback::install(&feedback);
        stage.app->navigator()->push(new CouponList);
        save(u"coupons-failed"_s, stage.window);
        // Taken out before feedback goes out of scope, so that no later message is sent to a
        // destroyed object.
        UserFeedback::install(nullptr);
    }
    {
        replies.insert("/ssr/ssr-pay-order/goodList",
                       R"({"statusCode":500,"statusText":"商品信息获取失败"})");
        Stage stage;
        AppFeedback feedback(stage.app);
        UserFeedback::install(&feedback);
        // The message is installed for before the sheet opens, since the failing package list is
        // requested for the sheet.
        VPNPackagePage::openSheet(stage.homeLike(false, new QWidget));
        save(u"package-sheet-failed"_s, stage.window);
        UserFeedback::install(nullptr);
    }
    {
        // The status reports success but the data is empty, so there is no price to read: a
        // different failure from the status 500 above.
        replies.insert("/ssr/ssr-pay-order/getResetLlAmount", R"({"statusCode":200,"data":{}})");
        Stage stage;
        AppFeedback feedback(stage.app);
        UserFeedback::install(&feedback);
        auto *panel = new UserTime;
        stage.homeLike(false, panel);
        Shots::settle(); // the end of the panel's own requests would take the toast away
        panel->resetLl();
        save(u"account-reset-price-failed"_s, stage.window);
        UserFeedback::install(nullptr);
    }
    // Back to 0, so that the 0.2 set for the toasts does not carry over into what runs after this
    // function.
    Motion::setTimeScale(0);
}

} // namespace Shots
