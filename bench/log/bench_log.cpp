// The in-memory log. Goals, in one run:
// - writing a line to the log costs at most 2 times writing it to the console alone;
// - the log screen with 5,000 lines reaches its first complete frame within 3 times a plain QListView of
//   5,000 uniform rows.
// The console is /dev/null here, the cheapest a console can be, so the first ratio is the worst case.
// Run: QT_QPA_PLATFORM=offscreen build/dev/bench/log/bench_log [rounds]

#include "core/common/DebugLog.h"
#include "core/common/LogBuffer.h"
#include "ui/screens/log/LogPage.h"

#include "FirstPaint.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStringListModel>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// Compares DebugLog::write with a bare console write of the same lines, then the opening of
// LogPage with that of a QListView showing the same formatted lines. main first redirects stdout
// to /dev/null, which is why the results are printed to stderr. One set of sample lines feeds both
// halves; the second half puts them into a LogBuffer of its own. Within each half the two sides
// take turns, so a change in machine load affects both.
constexpr int kLines = 5000;
// Four passes over the 5,000 sample lines.
constexpr int kWrites = 20000;

// One line in five is plain ASCII; the others contain Chinese text, which takes several bytes per
// character in UTF-8, so the conversion is exercised with both.
QStringList sampleLines(int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        lines
            << (i % 5 == 0
                    ? u"xray log >>>>>>>: 2026/12/15 16:00:%1 [Info] accepted tcp:example.com:443 [http-in -> proxy]"_s
                    : u"请求地址:http://127.0.0.1:18199/ssr/ssr-line/lines 第 %1 行"_s)
                   .arg(i);
    }
    return lines;
}

// What DebugLog did before it kept lines: the console write alone.
void consoleOnly(const QString &line) {
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    // Flushing per line sends each one out on its own. Without it, stdio would collect many lines
    // into one write and the baseline would look much cheaper.
    std::fflush(stdout);
}

// Cycles through lines, which must not be empty because its size is the divisor. Both writers are
// called through std::function, so that overhead is the same for the two.
qint64 timeWrites(const QStringList &lines, const std::function<void(const QString &)> &write) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kWrites; ++i)
        write(lines.at(i % lines.size()));
    return timer.nsecsElapsed();
}

// Adds two spans: constructing the widget, then sizing and showing it until its viewport is
// painted. They are timed separately because the viewport to watch does not exist before
// construction. Deleting the widget falls outside the time.
qint64 untilPainted(const std::function<QWidget *()> &open,
                    const std::function<QWidget *(QWidget *)> &viewport) {
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QWidget> widget(open());
    const qint64 built = timer.nsecsElapsed();
    return built + bench::untilPainted(viewport(widget.get()), [&] {
               widget->resize(480, 860);
               widget->show();
           });
}
} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    // Done before any line is written; if the redirect fails the run stops, as the figures would
    // then depend on the real console.
    if (!std::freopen("/dev/null", "w", stdout))
        return 1;
    const QStringList lines = sampleLines(kLines);

    std::vector<qint64> console, logged;
    (void)timeWrites(lines, consoleOnly); // warm-up
    (void)timeWrites(lines, DebugLog::write);
    for (int i = 0; i < rounds; ++i) {
        console.push_back(timeWrites(lines, consoleOnly));
        logged.push_back(timeWrites(lines, DebugLog::write));
    }
    const double consoleMs = bench::medianMs(console), loggedMs = bench::medianMs(logged);
    std::fprintf(stderr, "writing %d lines (median of %d)\n", kWrites, rounds);
    std::fprintf(stderr, "  console alone:         %8.2f ms\n", consoleMs);
    std::fprintf(stderr, "  console and log:       %8.2f ms\n", loggedMs);
    std::fprintf(stderr, "  ratio:                 %8.2f (goal <= 2)\n", loggedMs / consoleMs);

    LogBuffer buffer;
    for (const QString &line : lines)
        buffer.append(line);
    QStringList shown;
    // Takes its bounds from the buffer, with endSeq exclusive, so it does not rely on numbering
    // from 0 or on every appended line still being held.
    for (qint64 seq = buffer.firstSeq(); seq < buffer.endSeq(); ++seq)
        shown << LogBuffer::format(buffer.at(seq));
    // Filled once outside the timing and shared by all the plain views. A view does not own the
    // model it is given, so deleting a view leaves it intact.
    QStringListModel plainModel(shown);
    const auto plain = [&] {
        auto *view = new QListView;
        view->setUniformItemSizes(true);
        view->setModel(&plainModel);
        return static_cast<QWidget *>(view);
    };
    const auto plainViewport = [](QWidget *w) { return static_cast<QListView *>(w)->viewport(); };
    const auto screen = [&] { return static_cast<QWidget *>(new LogPage(buffer)); };
    const auto screenViewport = [](QWidget *w) { return static_cast<LogPage *>(w)->view()->viewport(); };

    // One opening of each kind is discarded first, so that fonts and styles loaded on first use do
    // not weigh on the first sample.
    std::vector<qint64> plainNs, screenNs;
    (void)untilPainted(plain, plainViewport);
    (void)untilPainted(screen, screenViewport);
    for (int i = 0; i < rounds; ++i) {
        plainNs.push_back(untilPainted(plain, plainViewport));
        screenNs.push_back(untilPainted(screen, screenViewport));
    }
    const double plainMs = bench::medianMs(plainNs), screenMs = bench::medianMs(screenNs);
    std::fprintf(stderr, "opening with %d lines to the first frame (median of %d)\n", kLines, rounds);
    std::fprintf(stderr, "  QListView, uniform rows: %8.2f ms\n", plainMs);
    std::fprintf(stderr, "  log screen:              %8.2f ms\n", screenMs);
    std::fprintf(stderr, "  ratio:                   %8.2f (goal <= 3)\n", screenMs / plainMs);
    return 0;
}
