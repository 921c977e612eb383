// The coupon list with 10,000 coupons beside a QListView of 10,000 uniform rows, in the same run:
//  1. from the reply's bytes to the first painted frame; goal: at most 3 times the list view;
//  2. scrolling the whole list from top to bottom: the most coupon cards alive at one time; goal: the
//     cards in view plus a small margin.
// Run: QT_QPA_PLATFORM=offscreen build/dev/bench/store/bench_coupons [rounds]

#include "TestHttpServer.h"
#include "core/api/Api.h"
#include "core/api/HttpWrapper.h"
#include "ui/screens/store/CouponCard.h"
#include "ui/screens/store/CouponList.h"
#include "ui/screens/store/CouponListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>

#include <algorithm>
#include <cstdio>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
constexpr int kCoupons = 10'000;
const QString kUrl = QStringLiteral("http://127.0.0.1:18199/ssr/ssr-coupon-user/myCouponList");

QByteArray couponReply() {
    QJsonArray list;
    for (int i = 0; i < kCoupons; ++i) {
        list.append(QJsonObject{{QStringLiteral("id"), i},
                                {QStringLiteral("discountsName"), QStringLiteral("季卡满减券%1").arg(i)},
                                {QStringLiteral("discountsContent"), QStringLiteral("购买季卡立减10元")},
                                {QStringLiteral("loseTime"), QStringLiteral("2027-06-30 23:59:59")},
                                {QStringLiteral("goodsId"), i % 4 + 1}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("statusCode"), 200},
                                     {QStringLiteral("statusText"), QString()},
                                     {QStringLiteral("data"), list}})
        .toJson(QJsonDocument::Compact);
}

double median(std::vector<double> samples) {
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

// Bytes to first frame of the coupon list, in milliseconds.
double couponListFrame(const QByteArray &body) {
    CouponList screen;
    screen.resize(480, 860);
    screen.show();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    const BaseResponse res = HttpWrapper::responseWrapper(body, kUrl);
    const double parsed = double(clock.nsecsElapsed()) / 1e6;
    screen.showCoupons(res);
    const double shown = double(clock.nsecsElapsed()) / 1e6;
    screen.repaint();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (qEnvironmentVariableIsSet("BENCH_PARTS"))
        std::fprintf(stderr, "  parse %.1f  show %.1f  paint %.1f\n", parsed, shown - parsed, ms - shown);
    return ms;
}

// Bytes to first frame of a plain list view of the coupons' titles, in milliseconds.
double listViewFrame(const QByteArray &body) {
    QListView view;
    view.setUniformItemSizes(true);
    view.resize(480, 860);
    view.show();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    const QJsonArray list = QJsonDocument::fromJson(body).object().value(QStringLiteral("data")).toArray();
    QStringList titles;
    titles.reserve(list.size());
    for (const QJsonValue &record : list)
        titles << record.toObject().value(QStringLiteral("discountsName")).toString();
    QStringListModel model(titles);
    view.setModel(&model);
    view.repaint();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    view.setModel(nullptr);
    return ms;
}

// Scrolls the whole list in steps of a third of a card; returns the most cards alive at one time.
int mostCardsWhileScrolling(const QByteArray &body, int *inView) {
    CouponList screen;
    screen.resize(480, 860);
    screen.show();
    QCoreApplication::processEvents();
    screen.showCoupons(HttpWrapper::responseWrapper(body, kUrl));
    CouponListView *view = screen.listView();
    *inView = view->viewport()->height() / CouponCard::kHeight + 2;
    QScrollBar *bar = view->verticalScrollBar();
    int most = 0;
    for (int value = 0;; value += CouponCard::kHeight / 3) {
        bar->setValue(std::min(value, bar->maximum()));
        // What one turn of the event loop does, the deferred deletes of the cards that left the view
        // included.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        most = std::max(most, CouponCard::liveCount());
        if (value >= bar->maximum())
            break;
    }
    return most;
}
} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 7;
#ifdef Q_OS_UNIX
    // The list writes its console line; keep it out of the report but keep paying for it.
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0)
        ::dup2(devNull, STDOUT_FILENO);
#endif
    // The screen asks the service when it is shown; this one never answers, so only the bench's reply counts.
    TestHttpServer silent([](const TestHttpServer::Request &) {
        return TestHttpServer::Reply{200, {}, {}, true};
    });
    Api::setBaseUrlForTests(silent.baseUrl());
    const QByteArray body = couponReply();
    couponListFrame(body); // warm-up: fonts, styles, icon font
    listViewFrame(body);
    std::vector<double> coupons;
    std::vector<double> plain;
    for (int i = 0; i < rounds; ++i) { // interleaved, so both see the same load
        coupons.push_back(couponListFrame(body));
        plain.push_back(listViewFrame(body));
    }
    const double c = median(coupons);
    const double p = median(plain);
    std::fprintf(stderr,
                 "reply to first frame, %d coupons (%lld bytes): coupon list %.1f ms, QListView %.1f ms, "
                 "ratio %.2f (goal <= 3)\n",
                 kCoupons, static_cast<long long>(body.size()), c, p, c / p);
    int inView = 0;
    const int most = mostCardsWhileScrolling(body, &inView);
    std::fprintf(stderr,
                 "scrolling the whole list: at most %d cards alive; %d in view + %d margin (goal <= %d)\n",
                 most, inView, 2 * CouponListView::kMarginCards, inView + 2 * CouponListView::kMarginCards);
    return 0;
}
