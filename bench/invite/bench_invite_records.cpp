// The invitation records with 10,000 entries beside a plain QListView of 10,000 uniform rows, in one run.
// Goals: from the reply to the first painted frame at most 3 times the plain list; while scrolling through
// the whole list, no frame draws more than the visible cards plus a small margin.
// Run: QT_QPA_PLATFORM=offscreen build/dev/bench/invite/bench_invite_records [rounds]

#include "core/api/Api.h"
#include "core/api/BaseResponse.h"
#include "ui/screens/invite/InviteRecordDelegate.h"
#include "ui/screens/invite/InviteRecordModel.h"
#include "ui/screens/invite/ShareList.h"

#include "FirstPaint.h"
#include "TestHttpServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QScrollBar>
#include <QSet>
#include <QStringListModel>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// Measures how long ShareList takes from receiving a reply to its first painted frame, beside a
// QListView showing the same emails, and then how many cards are drawn per frame while scrolling
// to the end. Both lists get one BaseResponse built in memory before the timing, so network and
// parsing stay out of the figures. The local server is there to answer the screen's own request
// with an empty list. The scrolling part swaps in a delegate that records the painted rows.
constexpr int kRecords = 10'000;

BaseResponse reply() {
    QJsonArray list;
    // Every seventh record has the long text, 1,429 of the 10,000, so the cards do not all carry
    // content of one length.
    for (int i = 0; i < kRecords; ++i) {
        list.append(QJsonObject{
            {u"email"_s, u"user%1@example.com"_s.arg(i)},
            {u"content"_s, i % 7 == 0 ? u"好友首次充值年度套餐，获得返利时长三十天，已自动发放到您的账户"_s
                                      : u"注册奖励"_s},
            {u"createTime"_s, u"2024-05-01 10:00:00"_s}});
    }
    return BaseResponse::fromJson(
        QJsonObject{{u"statusCode"_s, 200}, {u"statusText"_s, QString()}, {u"data"_s, list}});
}

qint64 plainList(const BaseResponse &res) {
    QListView view;
    view.resize(450, 744);
    view.setUniformItemSizes(true);
    view.show();
    QCoreApplication::processEvents();
    QStringListModel model;
    // Extracting the emails is part of the timed action, since the other side is also handed the
    // raw reply. The empty view was shown beforehand, which keeps window creation out of the time.
    return bench::untilPainted(view.viewport(), [&] {
        QStringList rows;
        rows.reserve(res.dataList.size());
        for (const QJsonValue &value : res.dataList)
            rows << value.toObject().value(u"email"_s).toString();
        model.setStringList(rows);
        view.setModel(&model);
    });
}

qint64 records(const BaseResponse &res) {
    ShareList list;
    list.resize(480, 800);
    list.show();
    // The screen asks for its records when shown; let that (empty) answer pass first.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 100)
        QCoreApplication::processEvents();
    return bench::untilPainted(list.view()->viewport(), [&] { list.showDataList(res); });
}

// Counts the cards drawn in each frame.
class CountingDelegate : public InviteRecordDelegate {
public:
    using InviteRecordDelegate::InviteRecordDelegate;
    // Mutable because paint is const. As a set it counts a row once even if it is painted twice in
    // a frame; the scrolling loop clears it before each repaint.
    mutable QSet<int> rows;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        rows.insert(index.row());
        InviteRecordDelegate::paint(painter, option, index);
    }
};

} // namespace

int main(int argc, char **argv) {
    // QApplication picks its platform plugin while being constructed, so the default has to be in
    // place before that. A value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    TestHttpServer server([](const TestHttpServer::Request &) {
        return TestHttpServer::json(R"({"statusCode":200,"data":[]})");
    });
    // Has to come before the first ShareList is shown, or its request would not go to the local
    // server.
    Api::setBaseUrlForTests(server.baseUrl());
    const BaseResponse res = reply();

    std::vector<qint64> plain, ours;
    (void)plainList(res); // warm-up: fonts, styles
    (void)records(res);
    for (int i = 0; i < rounds; ++i) {
        plain.push_back(plainList(res));
        ours.push_back(records(res));
    }
    const double plainMs = bench::medianMs(plain), oursMs = bench::medianMs(ours);
    std::printf("reply to first frame, %d records (median of %d)\n", kRecords, rounds);
    std::printf("  QListView, uniform rows: %8.2f ms\n", plainMs);
    std::printf("  invitation records:      %8.2f ms\n", oursMs);
    std::printf("  ratio:                   %8.2f (goal <= 3)\n", oursMs / plainMs);

    ShareList list;
    list.resize(480, 800);
    list.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 100)
        QCoreApplication::processEvents();
    // Installed before the records arrive, so their first paint already goes through it.
    // setItemDelegate does not take ownership; the parent view deletes it.
    auto *counting = new CountingDelegate(list.view());
    list.view()->setItemDelegate(counting);
    list.showDataList(res);
    // Measure the whole list first so that the scroll range is final.
    while (list.view()->verticalScrollBar()->maximum() == 0 ||
           list.view()->indexAt(QPoint(5, list.view()->viewport()->height() - 5)).row() < 0)
        QCoreApplication::processEvents();
    // The loop above ends once the first screenful is laid out. These extra turns let deferred
    // layout work run on, because the scrolling below takes the bar's maximum as the end of the
    // list.
    for (int i = 0; i < 400; ++i)
        QCoreApplication::processEvents();
    QScrollBar *bar = list.view()->verticalScrollBar();
    int maxDrawn = 0, maxVisible = 0, frames = 0;
    QSet<int> seen;
    // Steps by a third of the viewport height, so with a bar that counts pixels neighbouring
    // frames overlap by two thirds and no card is skipped.
    for (int value = 0;; value += list.view()->viewport()->height() / 3) {
        // Clamping makes the last frame land exactly on the end, which is also what stops the
        // loop: with a maximum of 1000 and a step of 300 the positions are 0, 300, 600, 900 and
        // 1000.
        bar->setValue(std::min(value, bar->maximum()));
        counting->rows.clear();
        // repaint draws before it returns, so the recorded rows are complete on the next lines;
        // update would merely schedule the frame.
        list.view()->viewport()->repaint();
        const QModelIndex top = list.view()->indexAt(QPoint(5, 1));
        const QModelIndex bottom = list.view()->indexAt(QPoint(5, list.view()->viewport()->height() - 1));
        // Both ends count: top row 4 and bottom row 9 make 6 visible. When the lower point lies
        // below the last card, the last row of the model stands in for it.
        const int visible = (bottom.isValid() ? bottom.row() : list.model()->rowCount() - 1) - top.row() + 1;
        maxVisible = std::max(maxVisible, visible);
        maxDrawn = std::max(maxDrawn, static_cast<int>(counting->rows.size()));
        seen.unite(counting->rows);
        ++frames;
        if (bar->value() >= bar->maximum())
            break;
    }
    std::printf("scrolling the whole list: %d frames, every card drawn: %s\n", frames,
                seen.size() == kRecords ? "yes" : "no");
    std::printf("  most cards drawn in one frame: %d, most visible: %d\n", maxDrawn, maxVisible);
    return 0;
}
