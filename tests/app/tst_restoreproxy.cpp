#include "app/RestoreProxyRun.h"
#include "app/SingleInstance.h"
#include "platform/proxy/ClientProxyPort.h"
#include "platform/proxy/GnomeProxySettings.h"
#include "platform/proxy/SavedProxySetting.h"
#include "platform/proxy/SystemProxyLinux.h"
#include "platform/repair/AutostartEntry.h"
#include "platform/session/InstanceLock.h"

#include "UserProxyFixture.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <optional>

using namespace Qt::StringLiterals;

// The logon repair on Linux: `norvel --restore-proxy`, the real executable, run directly and through the
// autostart entry the way the desktop runs it, against the real GNOME setting of the test session.
class TstRestoreProxy : public QObject {
    Q_OBJECT
private:
    QString m_client;

    // The user's own proxy, then a client that connected on `port` and died without a clear.
    static void crashWhileConnected(quint16 port = 10808) {
        QVERIFY(GnomeProxySettings::write(UserProxy::office()).ok);
        SystemProxyLinux crashed;
        QObject context;
        std::optional<PlatformResult> result;
        crashed.set(u"127.0.0.1"_s, port, &context, [&](const PlatformResult &r) { result = r; });
        QTRY_VERIFY(result.has_value());
        QVERIFY2(result->ok, qPrintable(result->error));
        QCOMPARE(UserProxy::current().httpHost, u"127.0.0.1"_s);
        QVERIFY(QFile::exists(SavedProxySetting::defaultPath()));
    }

    static QStringList run(const QString &program, const QStringList &arguments, int &exitCode) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(30000))
            return {u"did not finish"_s};
        exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromUtf8(process.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase() {
        if (qgetenv("GSETTINGS_BACKEND") != "keyfile")
            QSKIP("run inside scripts/with-test-session, which keeps the desktop proxy setting private");
        m_client = qEnvironmentVariable("NORVEL_BINARY_DIR") + u"/src/app/norvel"_s;
        QVERIFY2(QFileInfo(m_client).isExecutable(), qPrintable(m_client));
        // The client's names: its saved setting lives in their data folder.
        QCoreApplication::setApplicationName(u"Norvel加速器"_s);
        QCoreApplication::setOrganizationName(u"Norvel"_s);
    }

    void cleanup() {
        QFile::remove(SavedProxySetting::defaultPath());
        ClientProxyPort(ClientProxyPort::besideSavedSetting(SavedProxySetting::defaultPath()))
            .save(ClientProxyPort::kDefault);
    }

    // After a crash while connected the repair gives the user's own proxy back, one line per setting; also
    // after a crash on the port the client moved to because another program held 10808.
    void repairGivesTheUsersProxyBack_data() {
        QTest::addColumn<int>("port");
        QTest::newRow("10808") << 10808;
        QTest::newRow("moved to 10809") << 10809;
    }
    void repairGivesTheUsersProxyBack() {
        QFETCH(int, port);
        crashWhileConnected(quint16(port));
        int exitCode = -1;
        const QStringList lines = run(m_client, {RestoreProxyRun::kOption}, exitCode);
        QCOMPARE(exitCode, 0);
        // Once this process has noticed the other's write.
        QTRY_COMPARE_WITH_TIMEOUT(UserProxy::current(), UserProxy::office(), 10000);
        QVERIFY(!QFile::exists(SavedProxySetting::defaultPath()));
        QCOMPARE(lines.filter(u"system proxy [gnome]: ✅ the user's own setting is back"_s).size(), 1);
    }

    // The autostart entry, run by the desktop's own launcher, finds the client in a folder whose name a
    // careless entry would split or expand.
    void autostartEntryRunsTheRepair() {
        if (QStandardPaths::findExecutable(u"gio"_s).isEmpty())
            QSKIP("gio is not installed (scripts/setup installs libglib2.0-bin)");
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"Nor vel \"q\" $HOME `id` \\ 100% %f a=b"_s);
        QVERIFY(QDir().mkpath(folder));
        // Stands in for the client there and keeps what it writes.
        const QString client = folder + u"/norvel"_s;
        const QString log = dir.filePath(u"client.log"_s);
        {
            QFile standIn(client);
            QVERIFY(standIn.open(QIODevice::WriteOnly));
            standIn.write("#!/bin/sh\nexec \"$NORVEL_CLIENT\" \"$@\" > \"$NORVEL_CLIENT_LOG\" 2>&1\n");
            QVERIFY(standIn.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner));
        }
        qputenv("NORVEL_CLIENT", QFile::encodeName(m_client));
        qputenv("NORVEL_CLIENT_LOG", QFile::encodeName(log));
        const QString entry = dir.filePath(u"norvel-proxy-off.desktop"_s);
        {
            QFile file(entry);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(AutostartEntry::content(client));
        }
        crashWhileConnected();
        int exitCode = -1;
        const QStringList lines = run(u"gio"_s, {u"launch"_s, entry}, exitCode);
        QVERIFY2(exitCode == 0, qPrintable(lines.join(u'\n')));
        // The launcher does not wait for the program.
        QTRY_COMPARE_WITH_TIMEOUT(UserProxy::current(), UserProxy::office(), 10000);
        QTRY_VERIFY(!QFile::exists(SavedProxySetting::defaultPath()));
        QFile output(log);
        QVERIFY(output.open(QIODevice::ReadOnly));
        QVERIFY(output.readAll().contains("system proxy [gnome]: ✅ the user's own setting is back"));
    }

    // The session ends (SIGTERM) while the repair writes KDE's setting back one command at a time: the
    // repair finishes the clear before it goes, and the user's own proxy is whole again. A stand-in
    // kwriteconfig5 holds the first write for a moment, so that the signal comes in the middle.
    void repairCutByASignalFinishes() {
        const QString kwriteconfig = QStandardPaths::findExecutable(u"kwriteconfig5"_s);
        if (kwriteconfig.isEmpty() || QStandardPaths::findExecutable(u"kreadconfig5"_s).isEmpty())
            QSKIP("kwriteconfig5/kreadconfig5 are not installed (scripts/setup installs libkf5config-bin)");
        QTemporaryDir dir;
        const QByteArray home = qgetenv("XDG_CONFIG_HOME");
        const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(u"config"_s)));
        qputenv("XDG_CURRENT_DESKTOP", "KDE");
        const auto restoreEnvironment = qScopeGuard([&] {
            qputenv("XDG_CONFIG_HOME", home);
            qputenv("XDG_CURRENT_DESKTOP", desktop);
        });
        QVERIFY(QDir().mkpath(dir.filePath(u"config"_s)));
        const QString kioslaverc = dir.filePath(u"config/kioslaverc"_s);
        const QByteArray own = "[Proxy Settings]\nProxyType=1\nhttpProxy=http://office-proxy.example 3128\n";
        {
            QFile file(kioslaverc);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(own);
        }
        // Line by line: KConfig may write the keys in another order.
        auto readKio = [&kioslaverc] {
            QFile file(kioslaverc);
            QStringList lines = file.open(QIODevice::ReadOnly)
                                    ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                    : QStringList();
            lines.sort();
            return lines;
        };
        const QStringList before = readKio();
        {
            SystemProxyLinux crashed;
            QObject context;
            std::optional<PlatformResult> result;
            crashed.set(u"127.0.0.1"_s, 10808, &context, [&](const PlatformResult &r) { result = r; });
            QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
            QVERIFY2(result->ok, qPrintable(result->error));
        }
        QVERIFY(readKio().contains(u"httpsProxy=http://127.0.0.1 10808"_s));

        QVERIFY(QDir().mkpath(dir.filePath(u"bin"_s)));
        const QString held = dir.filePath(u"first-write-held"_s);
        {
            QFile standIn(dir.filePath(u"bin/kwriteconfig5"_s));
            QVERIFY(standIn.open(QIODevice::WriteOnly));
            standIn.write(
                QStringLiteral("#!/bin/sh\nif [ ! -e '%1' ]; then : > '%1'; sleep 1; fi\nexec '%2' \"$@\"\n")
                    .arg(held, kwriteconfig)
                    .toUtf8());
            QVERIFY(standIn.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner));
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PATH"_s, dir.filePath(u"bin"_s) + u':' + env.value(u"PATH"_s));
        QProcess repair;
        repair.setProcessEnvironment(env);
        repair.setProcessChannelMode(QProcess::MergedChannels);
        repair.start(m_client, {RestoreProxyRun::kOption});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(held), 10000);
        ::kill(pid_t(repair.processId()), SIGTERM);
        QVERIFY(repair.waitForFinished(10000));
        QCOMPARE(repair.exitStatus(), QProcess::NormalExit);
        QCOMPARE(repair.exitCode(), 128 + SIGTERM);
        QCOMPARE(readKio(), before);
        QVERIFY2(!QFile::exists(SavedProxySetting::defaultPath()), repair.readAll().constData());
    }

    // While a client of the user runs, the proxy is that client's: the repair leaves everything.
    void nothingWhileAClientRuns() {
        crashWhileConnected();
        auto running = InstanceLock::create(SingleInstance::defaultKey());
        QString error;
        QCOMPARE(running->tryLock(error), InstanceLock::State::Acquired);
        int exitCode = -1;
        const QStringList lines = run(m_client, {RestoreProxyRun::kOption}, exitCode);
        QCOMPARE(exitCode, 0);
        QCOMPARE(UserProxy::current().httpHost, u"127.0.0.1"_s);
        QVERIFY(QFile::exists(SavedProxySetting::defaultPath()));
        QCOMPARE(lines.filter(u"another client of this user is running"_s).size(), 1);
        running.reset();
        QCOMPARE(run(m_client, {RestoreProxyRun::kOption}, exitCode).filter(u"✅"_s).size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(UserProxy::current(), UserProxy::office(), 10000);
    }
};

QTEST_GUILESS_MAIN(TstRestoreProxy)
#include "tst_restoreproxy.moc"
