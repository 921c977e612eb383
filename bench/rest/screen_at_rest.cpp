// Shows one screen of the client at rest, for bench_rest.py to measure what it costs while nobody touches
// it. Usage: bench_screen_at_rest SCREEN, with SCREEN one of home, home-connected, lines, coupons,
// invitation, admin, tray (the home screen with the tray icon, where the desktop has a notification area),
// log (the log screen of a connected client whose core writes a line a second), or label-strip: the floor,
// a bare QLabel notice scrolled by one QVariantAnimation.
// Prints "ready" once the screen has its data and has settled, then runs until it is ended.
#include "HomeFixture.h"
#include "app/AppTray.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Style.h"
#include "ui/screens/admin/AdminPage.h"
#include "ui/screens/invite/Share.h"
#include "ui/screens/log/LogPage.h"
#include "ui/screens/store/CouponList.h"

#include <QApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QLabel>
#include <QTimer>
#include <QVariantAnimation>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
const QString kNotice =
    u"线路延迟情况仅提供参考，与实际使用体验无关，不同地区和不同宽带在使用也会有不同的效果！"_s;

void fillReplies(HomeFixture &f) {
    QJsonArray lines;
    const QStringList names{u"日本"_s, u"德国"_s, u"法国"_s, u"瑞典"_s, u"瑞士"_s, u"荷兰"_s};
    for (int i = 0; i < names.size(); ++i) {
        lines.append(QJsonObject{{u"id"_s, i + 1},
                                 {u"lineName"_s, names.at(i)},
                                 {u"lineRegion"_s, u"东京"_s},
                                 {u"ssrAddress"_s, u"127.0.0.1"_s},
                                 {u"userCount"_s, 10 * (i + 1)},
                                 {u"tags"_s, u"推荐"_s}});
    }
    f.replies.insert("/ssr-line/lines", homeEnvelope(200, lines));
    f.replies.insert("/ssr-user/dueDateTime", homeEnvelope(200, u"2027-03-01 12:00:00"_s));
    f.replies.insert(
        "/ssr-user/getTraffic",
        homeEnvelope(200, QJsonObject{{u"used"_s, 12.5}, {u"total"_s, 100}, {u"resetDay"_s, 9}}));
    f.replies.insert("/app/version", homeEnvelope(200, QJsonObject{{u"version"_s, u"1.1.2"_s}}));
    QJsonArray coupons;
    for (int i = 0; i < 4; ++i) {
        coupons.append(QJsonObject{{u"discountsName"_s, u"月卡九折券"_s},
                                   {u"discountsContent"_s, u"购买月卡立减3元"_s},
                                   {u"loseTime"_s, u"2027-03-31 23:59:59"_s},
                                   {u"goodsId"_s, 1}});
    }
    f.replies.insert("/ssr-coupon-user/myCouponList", homeEnvelope(200, coupons));
    f.replies.insert("/ssr-invite/myUrl", homeEnvelope(200, u"K7QX2M"_s));
    f.replies.insert("/ssr-invite/inviteInfo", homeEnvelope(200, u"1. 将推广链接或二维码分享给好友。"_s));
    AppCommon::setStorage(StoreKeys::kLoginName, u"demo@norvel.example"_s);
}

// The least a scrolling notice can cost in Qt Widgets: a label in a clipping strip, moved by one animation.
QWidget *labelStrip() {
    auto *window = new QWidget;
    window->resize(Style::kWindowWidth, Style::kWindowHeight);
    auto *strip = new QWidget(window);
    strip->setGeometry(0, 0, Style::kWindowWidth, Style::kNoticeStripHeight);
    auto *label = new QLabel(kNotice, strip);
    label->setFont(Fonts::text(Style::kSmallFontSize + 1)); // the strip's own face and size
    label->adjustSize();
    label->move(0, (Style::kNoticeStripHeight - label->height()) / 2);
    auto *anim = new QVariantAnimation(window);
    anim->setStartValue(0);
    anim->setEndValue(-label->width());
    anim->setDuration(label->width() * 1000 / Style::kMarqueeSpeedPxPerSecond);
    anim->setLoopCount(-1);
    QObject::connect(anim, &QVariantAnimation::valueChanged, label,
                     [label](const QVariant &x) { label->move(x.toInt(), label->y()); });
    anim->start();
    window->show();
    return window;
}

bool waitFor(const std::function<bool()> &done) {
    return QTest::qWaitFor(done, 10000);
}

// Opens `screen` over the home screen, as the side menu or a route does.
bool open(HomeFixture &f, const QString &screen) {
    Navigator *navigator = f.app->navigator();
    QWidget *top = nullptr;
    if (!waitFor([&] { return f.home() && f.home()->isVisible() && !f.app->overlay()->isLoading(); }))
        return false;
    if (screen == u"home")
        return true;
    if (screen == u"home-connected")
        return f.connectHome();
    if (screen == u"tray")
        return AppTray::create(f.window.get(), f.app) != nullptr;
    if (screen == u"log") {
        if (!f.connectHome())
            return false;
        // The core's access log, a line a second, as while a browser is used through the connection.
        auto *writer = new QTimer(f.app);
        QObject::connect(writer, &QTimer::timeout, f.app, [&f] {
            if (FakeCoreProcess *core = f.cores->lastProcess()) {
                const QByteArray time =
                    QDateTime::currentDateTime().toString(u"yyyy/MM/dd hh:mm:ss"_s).toUtf8();
                core->writeOutput(time +
                                  " from 127.0.0.1:52114 accepted tcp:example.com:443 [http -> proxy]\n");
            }
        });
        writer->start(1000);
        top = new LogPage;
    }
    if (screen == u"lines") {
        navigator->pushNamed(u"/serverList"_s);
        auto *page = qobject_cast<ServerListPage *>(navigator->top());
        return page && waitFor([page] { return !page->lines().isEmpty(); });
    } else if (screen == u"coupons")
        top = new CouponList;
    else if (screen == u"invitation")
        top = new Share;
    else if (screen == u"admin")
        top = new AdminPage;
    if (!top)
        return false;
    navigator->push(top);
    return true;
}
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Norvel加速器"_s);
    const QString screen = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"home"_s;
    std::unique_ptr<QWidget> floor;
    std::unique_ptr<HomeFixture> fixture;
    if (screen == u"label-strip") {
        floor.reset(labelStrip());
    } else {
        Fonts::load();
        fixture = std::make_unique<HomeFixture>();
        fillReplies(*fixture);
        // At rest means at the product's own pace: every animation at its designed speed.
        Motion::setTimeScale(1);
        if (!open(*fixture, screen)) {
            std::fprintf(stderr, "bench_screen_at_rest: %s did not come up\n", qPrintable(screen));
            return 1;
        }
    }
    // Loads, fades and toasts end before the measurement starts.
    QTest::qWait(Style::kToastMs + 500);
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}
