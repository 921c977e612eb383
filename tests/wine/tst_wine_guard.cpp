#include "WindowsState.h"
#include "platform/proxy/SystemProxy.h"
#include "platform/session/ConnectionGuard.h"

#include <QProcess>
#include <QtTest>

#include <windows.h>

#include <optional>

using namespace Qt::StringLiterals;

using namespace WindowsState;

// The guard a connected client leaves watching it, under Wine: a stand-in built from the client's own
// platform code (the WinINet setting, the guard of norvel.exe) points the user's proxy at 127.0.0.1:10808 and
// is then ended the way "End task" ends a program, by TerminateProcess or `taskkill /F`; the guard puts
// ProxyEnable, ProxyServer and every other value back as the user had them, and is gone.
//
// What Wine cannot show: a real power loss (nothing runs then; the logon repair is what brings the setting
// back), dial-up and VPN entries (Wine lists none, so only the LAN setting is seen coming back), and a
// client inside a job that forbids breaking away (nothing here starts the test in such a job).
class TstWineGuard : public QObject {
    Q_OBJECT
private:
    // The guard acts within a second of the death; Wine's process start on a machine shared with other
    // builds is the slack.
    static constexpr int kGuardActsMs = 1000;
    static constexpr int kSchedulingSlackMs = 3000;

    // Points the proxy at the client's port with a guard watching, says so, and waits for its end. "release"
    // on its input ends it as a disconnect does: the setting back, the guard let go.
    [[noreturn]] static void runStandIn() {
        QCoreApplication::setApplicationName(u"Norvel加速器"_s);
        QCoreApplication::setOrganizationName(u"Norvel"_s);
        const auto proxy = SystemProxy::create();
        const auto guard = ConnectionGuard::create(qEnvironmentVariable("NORVEL_CHILD_GUARD"));
        const PlatformResult started = guard->start();
        if (!started.ok) {
            std::printf("guard failed: %s\n", qPrintable(started.error));
            std::fflush(stdout);
            std::_Exit(1);
        }
        QObject context;
        proxy->set(SystemProxy::kClientHost, SystemProxy::kClientPort, &context,
                   [](const PlatformResult &set) {
                       std::printf(set.ok ? "STATE connected\n" : "set failed: %s\n", qPrintable(set.error));
                       std::fflush(stdout);
                   });
        QTimer orders;
        QObject::connect(&orders, &QTimer::timeout, &context, [&] {
            char line[32] = {};
            DWORD available = 0;
            if (!PeekNamedPipe(GetStdHandle(STD_INPUT_HANDLE), nullptr, 0, nullptr, &available, nullptr) ||
                available == 0)
                return;
            DWORD count = 0;
            ReadFile(GetStdHandle(STD_INPUT_HANDLE), line, sizeof line - 1, &count, nullptr);
            orders.stop();
            proxy->clear(&context, [&guard](const PlatformResult &cleared) {
                if (cleared.ok)
                    guard->release();
                std::_Exit(cleared.ok ? 0 : 1);
            });
        });
        orders.start(50);
        std::_Exit(QCoreApplication::exec());
    }

    static QString norvel() { return qEnvironmentVariable("NORVEL_BINARY_DIR") + u"/src/app/norvel.exe"_s; }

    static void startConnected(QProcess &standIn) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"NORVEL_CHILD_STANDIN"_s, u"1"_s);
        env.insert(u"NORVEL_CHILD_GUARD"_s, norvel());
        standIn.setProcessEnvironment(env);
        standIn.setProcessChannelMode(QProcess::MergedChannels);
        standIn.start(QCoreApplication::applicationFilePath());
        QByteArray output;
        QTRY_VERIFY2_WITH_TIMEOUT((output += standIn.readAll()).contains("STATE connected"),
                                  output.constData(), 30000);
        QCOMPARE(settingNumber(L"ProxyEnable"), DWORD(1));
        QCOMPARE(settingText(L"ProxyServer"), u"127.0.0.1:10808"_s);
        QCOMPARE(processesNamed(L"norvel.exe"), 1);
    }

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsSet("NORVEL_CHILD_STANDIN"))
            runStandIn();
        QVERIFY2(QFileInfo(norvel()).isFile(), qPrintable(norvel()));
    }

    // The user's own proxy, with a bypass list, before every case.
    void init() {
        QVERIFY(setSetting(L"ProxyEnable", DWORD(1)));
        QVERIFY(setSetting(L"ProxyServer", u"office-proxy.example:3128"_s));
        QVERIFY(setSetting(L"ProxyOverride", u"*.corp.example;<local>"_s));
        QTRY_COMPARE_WITH_TIMEOUT(processesNamed(L"norvel.exe"), 0, 10000);
    }

    void endedWithoutAWord_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("TerminateProcess") << u"TerminateProcess"_s;
        QTest::newRow("taskkill /F") << u"taskkill"_s;
    }
    void endedWithoutAWord() {
        QFETCH(QString, how);
        const RegistryValues before = internetSettings();
        QProcess standIn;
        startConnected(standIn);
        if (QTest::currentTestFailed())
            return;

        if (how == u"taskkill"_s) {
            QProcess taskkill;
            taskkill.start(u"taskkill.exe"_s, {u"/F"_s, u"/PID"_s, QString::number(standIn.processId())});
            QVERIFY(taskkill.waitForFinished(30000));
        } else {
            standIn.kill(); // TerminateProcess
        }
        QTRY_COMPARE_WITH_TIMEOUT(standIn.state(), QProcess::NotRunning, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(internetSettings() == before, kGuardActsMs + kSchedulingSlackMs);
        QCOMPARE(settingNumber(L"ProxyEnable"), DWORD(1));
        QCOMPARE(settingText(L"ProxyServer"), u"office-proxy.example:3128"_s);
        // The guard is gone within five seconds of its client.
        QTRY_COMPARE_WITH_TIMEOUT(processesNamed(L"norvel.exe"), 0, 5000 + kSchedulingSlackMs);
    }

    // A disconnect lets the guard go: it ends without touching the setting the restore put back.
    void releasedGuardTouchesNothing() {
        const RegistryValues before = internetSettings();
        QProcess standIn;
        startConnected(standIn);
        if (QTest::currentTestFailed())
            return;
        standIn.write("release\n");
        QTRY_COMPARE_WITH_TIMEOUT(standIn.state(), QProcess::NotRunning, 10000);
        QCOMPARE(standIn.exitCode(), 0);
        QVERIFY(internetSettings() == before);
        QTRY_COMPARE_WITH_TIMEOUT(processesNamed(L"norvel.exe"), 0, 5000 + kSchedulingSlackMs);
        // Another program's change afterwards stays.
        QVERIFY(setSetting(L"ProxyEnable", DWORD(0)));
        QTest::qWait(500);
        QCOMPARE(settingNumber(L"ProxyEnable"), DWORD(0));
    }
};

QTEST_GUILESS_MAIN(TstWineGuard)
#include "tst_wine_guard.moc"
