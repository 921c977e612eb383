// The line list page and the recommended lines panel with 1,000 and 2,000 lines: time from the service's
// reply to the first complete frame, beside a plain QListView of 1,000 uniform rows fed the same reply in
// the same run. A frame is a full render of the window (QWidget::grab). Wall time on a shared machine is
// noisy, so the processor time of the whole process (every thread, the network's too) is shown beside it;
// each is the median of the rounds.
// Run: QT_QPA_PLATFORM=offscreen build/dev/bench/lines/bench_lines [rounds]
#include "TestHttpServer.h"

#include "core/api/Api.h"
#include "core/store/SecureStore.h"
#include "ui/kit/Motion.h"
#include "ui/screens/lines/RecentConnection.h"
#include "ui/screens/lines/ServerListPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QSignalSpy>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {
// Times ServerListPage and RecentConnection from the service's reply to a rendered window, with
// 1,000 and 2,000 lines, and a QListView given 1,000 lines from the same generator. The server's
// handler starts a clock shared with main and sends whatever body holds at that moment. main lets
// a new screen settle on an empty reply, swaps in the full one and calls the screen's fetch
// method; linesShown then triggers the grab and stops the clock. The samples are collected per key
// and reported as medians, once for wall time and once for processor time.
QByteArray reply(int lines) {
    QJsonArray records;
    for (int i = 0; i < lines; ++i)
        records.append(QJsonObject{{u"id"_s, i + 1},
                                   {u"lineName"_s, i % 3 ? u"日本"_s : u"线路 %1"_s.arg(i + 1)},
                                   {u"lineRegion"_s, u"东京 %1"_s.arg(i % 40)},
                                   {u"ssrAddress"_s, u"10.0.%1.%2"_s.arg(i / 250).arg(i % 250)},
                                   {u"tags"_s, u"fast,stable"_s},
                                   {u"userCount"_s, i % 57},
                                   {u"status"_s, i % 50 ? 0 : -1}});
    return QJsonDocument(
               QJsonObject{{u"statusCode"_s, 200}, {u"statusText"_s, u"ok"_s}, {u"data"_s, records}})
        .toJson(QJsonDocument::Compact);
}

struct Cost {
    double wallMs = 0;
    double cpuMs = 0;
};

// Holds two clocks started together. Processor time adds up the work of all threads, so it can
// exceed wall time when several run at once.
struct Clock {
    QElapsedTimer wall;
    std::clock_t cpu = 0;
    void start() {
        wall.start();
        cpu = std::clock();
    }
    Cost elapsed() const {
        return {wall.nsecsElapsed() / 1e6, double(std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC};
    }
};

// Takes a copy, because sorting reorders it. An even count yields the upper middle value, index 2
// of four; an empty list yields 0.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// The layout makes the content a child of widget, so it is deleted together with the Window. That
// is why callers create pages with new and do not delete them, and why a page must not be used
// after its Window goes out of scope.
struct Window {
    QWidget widget;
    explicit Window(QWidget *content) {
        widget.resize(480, 860);
        auto *layout = new QVBoxLayout(&widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        layout->addStretch(0);
        widget.show();
    }
};

// Reply (the service hands it to the socket) to the first frame after the screen has put the lines in place.
template <class Screen>
Cost replyToFrame(const Clock &clock, Screen *screen, QWidget &window, void (Screen::*fetch)()) {
    Cost cost;
    // The slot runs inside the emit, so the clock is read directly after the frame is rendered and
    // the return from the waiting event loop is not counted.
    const auto connection = QObject::connect(screen, &Screen::linesShown, screen, [&] {
        (void)window.grab();
        cost = clock.elapsed();
    });
    QSignalSpy shown(screen, &Screen::linesShown);
    (screen->*fetch)();
    // If no signal arrives within 10 seconds, the message is printed and the zero Cost is still
    // returned, entering the median like any other sample.
    if (!shown.wait(10000))
        std::fprintf(stderr, "no lines shown\n");
    QObject::disconnect(connection);
    return cost;
}

// The baseline has no network: its clock starts with the bytes in hand and covers parsing,
// building the rows, filling the model and rendering. Window creation is done before the clock
// starts.
Cost listViewFrame(const QByteArray &body) {
    auto *view = new QListView;
    view->setUniformItemSizes(true);
    auto *model = new QStringListModel(view);
    view->setModel(model);
    Window window(view);
    QCoreApplication::processEvents();
    Clock clock;
    clock.start();
    const QJsonArray records = QJsonDocument::fromJson(body).object().value(u"data"_s).toArray();
    QStringList rows;
    rows.reserve(records.size());
    for (const QJsonValue &r : records) {
        const QJsonObject o = r.toObject();
        // The first record, with 0 users, becomes "【0人】线路 1 - 东京 0".
        rows << u"【%1人】"_s.arg(o.value(u"userCount"_s).toInt()) + o.value(u"lineName"_s).toString() +
                    u" - "_s + o.value(u"lineRegion"_s).toString();
    }
    model->setStringList(rows);
    (void)window.widget.grab();
    return clock.elapsed();
}
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    Motion::setTimeScale(0);
    SecureStore::useMemoryBackendForTests();
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 21;

    // The handler captures body and clock by reference, so both are declared before the server and
    // outlive it. Assigning to body changes the next reply.
    QByteArray body = reply(0);
    Clock clock;
    TestHttpServer server([&](const TestHttpServer::Request &) {
        // Started in the handler, so the request's way to the server is left out while the reply's
        // way back is included. Every request restarts it, also the ones answered with an empty
        // list.
        clock.start();
        return TestHttpServer::json(body);
    });
    Api::setBaseUrlForTests(server.baseUrl());

    QHash<QString, QList<Cost>> times;
    for (int round = 0; round < rounds; ++round) {
        for (const int lines : {1000, 2000}) {
            const QByteArray full = reply(lines);
            {
                // The empty body has to be set before the page exists, as the page's first request
                // may come as soon as it is shown.
                body = reply(0);
                auto *page = new ServerListPage;
                Window window(page);
                QSignalSpy first(page, &ServerListPage::linesShown);
                first.wait(10000);
                // Swapped after the first linesShown, so the measured fetch brings the full list
                // to a screen that is already built and visible.
                body = full;
                times[u"list %1"_s.arg(lines)]
                    << replyToFrame(clock, page, window.widget, &ServerListPage::_getLines);
            }
            {
                body = reply(0);
                auto *panel = new RecentConnection;
                Window window(panel);
                QSignalSpy first(panel, &RecentConnection::linesShown);
                first.wait(10000);
                body = full;
                times[u"panel %1"_s.arg(lines)]
                    << replyToFrame(clock, panel, window.widget, &RecentConnection::getServerList);
            }
        }
        // The reply is built while evaluating the argument, before the function starts its clock.
        times[u"QListView 1000"_s] << listViewFrame(reply(1000));
    }

    // pick selects which half of a Cost is reported; the lambdas passed below capture nothing, so
    // they convert to plain function pointers.
    auto report = [&](const char *what, double (*pick)(const Cost &)) {
        auto of = [&](const QString &key) {
            QList<double> values;
            for (const Cost &c : times.value(key))
                values << pick(c);
            return median(values);
        };
        const double list1 = of(u"list 1000"_s), list2 = of(u"list 2000"_s);
        const double panel1 = of(u"panel 1000"_s), panel2 = of(u"panel 2000"_s);
        const double view = of(u"QListView 1000"_s);
        std::printf("%s, median of %d rounds (ms)\n", what, rounds);
        // Doubling the lines at linear cost gives 2.0, so the goal leaves a tenth on top: 10 ms
        // and 21 ms give 2.10 and meet it.
        std::printf("  line list    1000: %7.2f  2000: %7.2f  growth %.2fx (goal <= 2.2)\n", list1, list2,
                    list2 / list1);
        std::printf("  recommended  1000: %7.2f  2000: %7.2f  growth %.2fx (goal <= 2.2)\n", panel1, panel2,
                    panel2 / panel1);
        std::printf("  QListView    1000: %7.2f\n", view);
        std::printf("  line list 1000 / QListView 1000: %.2fx, recommended 1000 / QListView 1000: %.2fx "
                    "(goal <= 3)\n",
                    list1 / view, panel1 / view);
    };
    report("reply to first complete frame, wall time", [](const Cost &c) { return c.wallMs; });
    report("reply to first complete frame, processor time", [](const Cost &c) { return c.cpuMs; });
    return 0;
}
