// Press to connected with the real core over loopback, beside the core's own time from start to
// accepting on 127.0.0.1:10808, measured in the same run; and press to disconnected.
// Run from the repository root inside the test session:
//   scripts/with-test-session build/dev/bench/connection/bench_connect [rounds]
#include "connection/MyHomePageState.h"

#include "FakeUserFeedback.h"
#include "TestHttpServer.h"
#include "platform/PlatformServices.h"

#include "core/api/Api.h"
#include "core/common/AppCommon.h"
#include "core/common/DebugLog.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {
const QByteArray kConfig = R"({"log":{"loglevel":"warning"},
    "inbounds":[{"listen":"127.0.0.1","port":10808,"protocol":"http"}],"outbounds":[{"protocol":"freedom"}]})";

bool accepts() {
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(QHostAddress::LocalHost, 10808);
    return socket.waitForConnected(50);
}

bool portFree() {
    return QTest::qWaitFor([] { return !accepts(); }, 5000);
}

// Start to accepting of the core alone, polled every millisecond.
double coreAlone(const QString &configPath) {
    QProcess core;
    core.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    core.start(QStringLiteral("./xray-core/xray"),
               {QStringLiteral("run"), QStringLiteral("-config"), configPath});
    core.waitForStarted();
    while (!accepts() && clock.elapsed() < 10000)
        QTest::qWait(1);
    const double ms = clock.nsecsElapsed() / 1e6;
    core.kill();
    core.waitForFinished();
    (void)portFree();
    return ms;
}

// Runs the event loop until the state is no longer busy. QTest::qWaitFor sleeps 10 ms between its turns
// of the loop, and every step of the client that waits for I/O would pay that sleep in the figure.
bool waitUntilIdle(MyHomePageState &state, int timeoutMs) {
    QEventLoop loop;
    QObject::connect(&state, &MyHomePageState::changed, &loop, [&] {
        if (!state.isBusy())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (state.isBusy())
        loop.exec();
    return !state.isBusy();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    if (!QFileInfo(QStringLiteral("xray-core/xray")).isExecutable()) {
        std::fprintf(stderr, "run from the repository root after scripts/setup\n");
        return 1;
    }
    DebugLog::setObserver({});
    FakeUserFeedback feedback;
    TestHttpServer service([](const TestHttpServer::Request &) {
        QJsonObject envelope{{QStringLiteral("statusCode"), 200},
                             {QStringLiteral("statusText"), QStringLiteral("ok")},
                             {QStringLiteral("data"), QString::fromUtf8(kConfig)}};
        return TestHttpServer::json(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
    });
    SecureStore::useMemoryBackendForTests();
    Api::setBaseUrlForTests(service.baseUrl());
    AppCommon::setStorage(StoreKeys::kDefLineId, QStringLiteral("1"));

    auto platform = PlatformServices::createDefault();
    MyHomePageState state(*platform);
    platform->coreConfigFile->write(kConfig);
    const QString configPath = platform->coreConfigFile->path();

    std::vector<double> alone, connect, disconnect;
    for (int i = 0; i < rounds; ++i) {
        alone.push_back(coreAlone(configPath));

        QElapsedTimer clock;
        clock.start();
        state.pressBtn();
        if (!waitUntilIdle(state, 15000) || !state.isConnected()) {
            std::fprintf(stderr, "connect failed\n");
            return 1;
        }
        connect.push_back(clock.nsecsElapsed() / 1e6);

        clock.restart();
        state.pressBtn();
        (void)waitUntilIdle(state, 15000);
        disconnect.push_back(clock.nsecsElapsed() / 1e6);
        (void)portFree();
    }
    const double a = median(alone), c = median(connect), d = median(disconnect);
    std::printf("rounds: %d\n", rounds);
    std::printf("core alone, start to accepting (median): %.1f ms\n", a);
    std::printf("press to connected (median):             %.1f ms (client adds %.1f ms, %.0f %%)\n", c, c - a,
                a > 0 ? (c - a) * 100 / a : 0);
    std::printf("press to disconnected (median):          %.1f ms (%.1f ms over the 1 s delay)\n", d,
                d - 1000);
    return 0;
}
