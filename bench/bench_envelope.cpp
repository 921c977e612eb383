// Decoding cost of the envelope beside a bare JSON parse of the same bytes. Goal: at most 1.3 times.
// Run: build/dev/bench/bench_envelope [iterations]

#include "core/api/HttpWrapper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
// Times HttpWrapper::responseWrapper against a bare QJsonDocument::fromJson on identical bytes and
// prints the ratio of the two. main builds two bodies, one whose data is a large array of records
// and one whose data is a configuration carried as a JSON string, and passes them to compare,
// which takes medians over interleaved rounds. On Unix stdout is pointed at /dev/null before the
// first measurement, so the report goes to stderr.
QByteArray envelopeWithList(qsizetype targetBytes) {
    QJsonArray lines;
    QByteArray body;
    for (int id = 0;; ++id) {
        lines.append(QJsonObject{{QStringLiteral("id"), id},
                                 {QStringLiteral("lineName"), QStringLiteral("香港%1").arg(id)},
                                 {QStringLiteral("lineRegion"), QStringLiteral("HK")},
                                 {QStringLiteral("ssrAddress"), QStringLiteral("node%1.example.net").arg(id)},
                                 {QStringLiteral("tags"), QStringLiteral("fast,stable")},
                                 {QStringLiteral("userCount"), id % 300},
                                 {QStringLiteral("status"), 0}});
        // Serialising after every record would make the build quadratic, so the size is checked at
        // 1, 257, 513 and so on records. The body can therefore exceed targetBytes by up to 256
        // records.
        if (id % 256 == 0) {
            body = QJsonDocument(QJsonObject{{QStringLiteral("statusCode"), 200},
                                             {QStringLiteral("statusText"), QStringLiteral("成功")},
                                             {QStringLiteral("data"), lines}})
                       .toJson(QJsonDocument::Compact);
            if (body.size() >= targetBytes)
                return body;
        }
    }
}

// targetBytes bounds the configuration text, not the envelope. Indented JSON is full of quotes and
// line breaks, which are escaped once it becomes a string value, so the returned body is larger
// than the target.
QByteArray envelopeWithConfigText(qsizetype targetBytes) {
    QJsonArray outbounds;
    QByteArray config;
    for (int i = 0; config.size() < targetBytes; ++i) {
        outbounds.append(QJsonObject{
            {QStringLiteral("tag"), QStringLiteral("proxy%1").arg(i)},
            {QStringLiteral("protocol"), QStringLiteral("vmess")},
            {QStringLiteral("settings"),
             QJsonObject{{QStringLiteral("address"), QStringLiteral("node.example.net")},
                         {QStringLiteral("port"), 443},
                         {QStringLiteral("id"), QStringLiteral("b831381d-6324-4d53-ad4f-8cda48b30811")}}}});
        config = QJsonDocument(QJsonObject{{QStringLiteral("outbounds"), outbounds}}).toJson();
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("statusCode"), 200},
                                     {QStringLiteral("statusText"), QString()},
                                     {QStringLiteral("data"), QString::fromUtf8(config)}})
        .toJson(QJsonDocument::Compact);
}

// Needs iterations of at least 1, because the middle sample is read without a check. With an even
// count it returns the upper of the two middle samples: 30 runs give index 15 after partial
// sorting.
template <class F> double medianMicroseconds(int iterations, F &&run) {
    std::vector<double> samples;
    samples.reserve(static_cast<size_t>(iterations));
    QElapsedTimer clock;
    for (int i = 0; i < iterations; ++i) {
        clock.start();
        run();
        samples.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
    }
    std::nth_element(samples.begin(), samples.begin() + iterations / 2, samples.end());
    return samples[static_cast<size_t>(iterations / 2)];
}

void compare(const char *name, const QByteArray &body, int iterations) {
    const QString url = QStringLiteral("http://127.0.0.1:18199/ssr/bench");
    // Volatile, so the compiler has to keep both results and cannot drop the parsing as unused
    // work.
    volatile qsizetype sink = 0;
    // Interleaved rounds so that both sides see the same machine load.
    double bare = 0;
    double envelope = 0;
    for (int round = 0; round < 3; ++round) {
        // Adds up one median per round. The printed times divide the sums by 3; the ratio needs no
        // division, as it cancels out.
        bare += medianMicroseconds(iterations,
                                   [&] { sink = sink + QJsonDocument::fromJson(body).object().size(); });
        envelope += medianMicroseconds(
            iterations, [&] { sink = sink + HttpWrapper::responseWrapper(body, url).statusCode; });
    }
    std::fprintf(stderr, "%-28s %8lld bytes  bare %10.1f us  envelope %10.1f us  ratio %.3f\n", name,
                 static_cast<long long>(body.size()), bare / 3, envelope / 3, envelope / bare);
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // Text that is not a number converts to 0 and is raised to 1; the default of 30 applies just
    // when the argument is absent.
    const int iterations = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 30;
#ifdef Q_OS_UNIX
    // The envelope writes its console lines; keep them out of the report but keep paying for them.
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0)
        ::dup2(devNull, STDOUT_FILENO);
#endif
    compare("data: 1 MB array", envelopeWithList(1 << 20), iterations);
    // The small body takes far less time per run, so it gets 100 times the samples: 3,000 per
    // median by default.
    compare("data: 5 KB configuration", envelopeWithConfigText(5 * 1024), iterations * 100);
    return 0;
}
