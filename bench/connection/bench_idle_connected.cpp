// What the core's health probe and the watches on the proxy setting and on sleep cost a connected client
// that sits idle: the whole client (home screen offscreen, real core, real desktop proxy setting) runs for
// the given time connected, once with them and once without, each in a process of its own, and reports
// the process's CPU time and the event loop's wake-ups.
// Goals: CPU time with them at most 1.1x without; at most one wake-up per second more.
// Run from the repository root inside the test session (it uses 127.0.0.1:10808):
//   scripts/with-test-session build/dev/bench/connection/bench_idle_connected [seconds, default 600]
#include "connection/CoreWatchdog.h"
#include "connection/MyHomePageState.h"

#include "TestHttpServer.h"
#include "platform/PlatformServices.h"
#include "ui/screens/home/MyHomePage.h"

#include "core/api/Api.h"
#include "core/common/AppCommon.h"
#include "core/common/DebugLog.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {
const QByteArray kConfig = R"({"log":{"loglevel":"warning"},
    "inbounds":[{"listen":"127.0.0.1","port":10808,"protocol":"http"}],"outbounds":[{"protocol":"freedom"}]})";

double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// CPU time of the running children (the core, which answers every probe): getrusage counts a child only
// once it has been waited for.
double childrenCpuMs() {
    double ms = 0;
    const long ticks = sysconf(_SC_CLK_TCK);
    for (const QString &task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &pid : children.readAll().simplified().split(' ')) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
            if (pid.isEmpty() || !stat.open(QIODevice::ReadOnly))
                continue;
            // Fields after the command name, which may hold spaces: state is the first, utime the 12th.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 12)
                ms += (fields[11].toDouble() + fields[12].toDouble()) * 1e3 / ticks;
        }
    }
    return ms;
}

// One client: connects, idles, writes "total-cpu-ms idle-cpu-ms wakeups" to `resultPath` (its standard
// output is the client's own log).
int child(int argc, char **argv, bool watching, int seconds, const QString &resultPath) {
    QApplication app(argc, argv);
    DebugLog::setObserver({});
    TestHttpServer service([](const TestHttpServer::Request &request) {
        const bool config = request.target.contains("v2rayConfig");
        QJsonObject envelope{{QStringLiteral("statusCode"), config ? 200 : 404},
                             {QStringLiteral("statusText"), QStringLiteral("ok")},
                             {QStringLiteral("data"), config ? QString::fromUtf8(kConfig) : QString()}};
        return TestHttpServer::json(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
    });
    SecureStore::useMemoryBackendForTests();
    Api::setBaseUrlForTests(service.baseUrl());
    AppCommon::setStorage(StoreKeys::kDefLineId, QStringLiteral("1"));

    auto platform = PlatformServices::createDefault();
    if (!watching) {
        platform->proxySettingWatch.reset();
        platform->resumeNotifier.reset();
    }
    MyHomePage home(*platform);
    home.state().setWatchingForTests({}, watching);
    home.resize(480, 860);
    home.show();
    home.state().pressBtn();
    if (!QTest::qWaitFor([&] { return home.state().isConnected() && !home.state().isBusy(); }, 20000)) {
        std::fprintf(stderr, "connect failed\n");
        return 1;
    }
    // The start-up checks of the screen settle first.
    QTest::qWait(2000);

    long wakeups = 0;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                     [&wakeups] { ++wakeups; });
    const double before = cpuMs();
    const double coreBefore = childrenCpuMs();
    // A loop of its own: quitting the application would first ask its windows to close, and the home
    // screen declines while connected.
    QEventLoop idling;
    QTimer::singleShot(seconds * 1000, &idling, &QEventLoop::quit);
    idling.exec();
    const double idle = cpuMs() - before;
    const double coreIdle = childrenCpuMs() - coreBefore;
    const long counted = wakeups;
    home.state().pressBtn();
    if (!QTest::qWaitFor([&] { return !home.state().isConnected() && !home.state().isBusy(); }, 5000))
        std::fprintf(stderr, "disconnect did not finish\n");
    QFile result(resultPath);
    if (!result.open(QIODevice::WriteOnly))
        return 1;
    result.write(QByteArray::number(before + idle, 'f', 1) + ' ' + QByteArray::number(idle, 'f', 1) + ' ' +
                 QByteArray::number(qint64(counted)) + ' ' + QByteArray::number(coreIdle, 'f', 1));
    return 0;
}
} // namespace

int main(int argc, char **argv) {
    // A child never starts children of its own, whatever its arguments: a wrong call must not multiply.
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0) {
        if (argc != 5) {
            std::fprintf(stderr, "--child on|off SECONDS RESULT-FILE\n");
            return 2;
        }
        return child(argc, argv, qstrcmp(argv[2], "on") == 0, atoi(argv[3]), QString::fromLocal8Bit(argv[4]));
    }
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 600;
    if (!QFileInfo::exists(QStringLiteral("xray-core/xray"))) {
        std::fprintf(stderr, "run from the repository root after scripts/setup\n");
        return 1;
    }
    struct Run {
        double total = 0, idle = 0;
        long wakeups = 0;
        double coreIdle = 0;
    };
    auto run = [&](bool watching) -> std::optional<Run> {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QTemporaryDir dir;
        const QString resultPath = dir.filePath(QStringLiteral("result"));
        p.start(QString::fromLocal8Bit(argv[0]),
                {QStringLiteral("--child"), watching ? QStringLiteral("on") : QStringLiteral("off"),
                 QString::number(seconds), resultPath});
        if (!p.waitForFinished((seconds + 60) * 1000) || p.exitCode() != 0) {
            p.kill();
            p.waitForFinished(5000);
            return std::nullopt;
        }
        QFile result(resultPath);
        if (!result.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QList<QByteArray> fields = result.readAll().trimmed().split(' ');
        if (fields.size() != 4)
            return std::nullopt;
        return Run{fields[0].toDouble(), fields[1].toDouble(), fields[2].toLong(), fields[3].toDouble()};
    };
    std::printf("idle connected for %d s, each client in its own process\n", seconds);
    const auto off = run(false);
    const auto on = run(true);
    if (!off || !on) {
        std::fprintf(stderr, "a client run failed\n");
        return 1;
    }
    const double ratio = off->total > 0 ? on->total / off->total : 0;
    const double extraWakeups = double(on->wakeups - off->wakeups) / seconds;
    std::printf(
        "without probe and watches: CPU %.1f ms (idle part %.1f ms; the core's %.1f ms), %ld wake-ups\n",
        off->total, off->idle, off->coreIdle, off->wakeups);
    std::printf(
        "with probe and watches:    CPU %.1f ms (idle part %.1f ms; the core's %.1f ms), %ld wake-ups\n",
        on->total, on->idle, on->coreIdle, on->wakeups);
    std::printf("CPU ratio: %.3f (goal <= 1.1) %s\n", ratio, ratio <= 1.1 ? "met" : "NOT MET");
    std::printf("extra wake-ups per second: %.2f (goal <= 1) %s\n", extraWakeups,
                extraWakeups <= 1 ? "met" : "NOT MET");
    // What one probe costs, for comparing machines: the goal leaves a tenth of the switched-off client's
    // CPU to all the probes of the run.
    const int probes = std::max(1, seconds * 1000 / CoreWatchdog::kIntervalMs);
    std::printf("per probe: %.3f ms of the client, %.3f ms of the core; the goal allows %.3f ms\n",
                (on->idle - off->idle) / probes, (on->coreIdle - off->coreIdle) / probes,
                0.1 * off->total / probes);
    return 0;
}
