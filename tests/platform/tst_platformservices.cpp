/*
 * Exercises the small platform facilities, each case on its own with no state carried to the next.
 * The URL opener is a fake that records what it was asked to open; the repair file, the host
 * channel and the device id come from their own constructors and factories. Files go to temporary
 * folders. Log lines are caught by an observer that refers to a list local to the case, so it is
 * taken off again once the step under test is done.
 */
#include "platform/PlatformServices.h"
#include "platform/fake/FakeUrlOpener.h"
#include "platform/repair/AutostartEntry.h"
#include "platform/repair/StartupRepairFile.h"

#include "core/common/DebugLog.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The small facilities: the URL opener's scheme check, the logon repair file, the host channel.
class TstPlatformServices : public QObject {
    Q_OBJECT
private slots:
    void urlOpenerOpensWebAddressesOnly_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("http") << QStringLiteral("http://pay.example/order?id=1") << true;
        QTest::newRow("https upper case") << QStringLiteral("HTTPS://t.me/group") << true;
        QTest::newRow("local file") << QStringLiteral("file:///C:/Windows/System32/calc.exe") << false;
        QTest::newRow("program scheme") << QStringLiteral("ms-settings:network-proxy") << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        // The scheme is right here but the host is empty, so a check of the scheme alone would let
        // it through.
        QTest::newRow("no host") << QStringLiteral("http:///etc/passwd") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void urlOpenerOpensWebAddressesOnly() {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        QStringList log;
        DebugLog::setObserver([&](const QString &line) { log << line; });
        FakeUrlOpener opener;
        QCOMPARE(opener.open(QUrl(url)), opened);
        DebugLog::setObserver({});
        QCOMPARE(opener.opened.size(), opened ? 1 : 0);
        // A refusal is told in the log with one line; an opened address leaves none.
        QCOMPARE(log.size(), opened ? 0 : 1);
    }

    void repairFileReplacesWholeAndCountsOnlyPresence() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("开机自动清除IE代理.bat"));
        const QByteArray content("reg add \"HKCU\\Software\" /v ProxyEnable /t REG_DWORD /d 0 /f");
        StartupRepairFile repair(dir.path(), path, content);
        QVERIFY(!repair.exists());
        QFile longer(path);
        QVERIFY(longer.open(QIODevice::WriteOnly));
        // Longer than the 59 bytes of the script, so a write that did not truncate would leave old
        // z's behind it and fail the comparison below.
        longer.write(QByteArray(500, 'z'));
        longer.close();
        // The file holds nothing but z's and still counts: exists() looks at presence, not
        // content.
        QVERIFY(repair.exists());
        QVERIFY(repair.write().ok);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), content);

        StartupRepairFile nowhere(QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent/x.bat"),
                                  content);
        QVERIFY(!nowhere.write().ok);

        // A script that could not be made (its text has no place in the code page) is a failure, and
        // leaves no empty file behind to pass for a repair.
        QVERIFY(QFile::remove(path));
        StartupRepairFile unmade(dir.path(), path, QByteArray());
        QVERIFY(!unmade.write().ok);
        QVERIFY(!unmade.exists());
    }

    // On a fresh account the autostart folder does not exist yet; the entry written there runs this
    // program's repair mode (tst_restoreproxy runs it as the desktop does).
    void linuxRepairEntryRunsTheRepairMode() {
        QTemporaryDir config;
        const QByteArray savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        const auto repair = StartupRepair::create();
        // Put back before the path is asked for, so the checks below also show that the entry
        // keeps the folder it found in create().
        qputenv("XDG_CONFIG_HOME", savedConfigHome);
        QCOMPARE(repair->scriptPath(), config.filePath(QStringLiteral("autostart/norvel-proxy-off.desktop")));
        QVERIFY(!repair->exists());
        const PlatformResult written = repair->write();
        QVERIFY2(written.ok, qPrintable(written.error));
        QVERIFY(repair->exists());
        QFile entry(repair->scriptPath());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QByteArray content = entry.readAll();
        QCOMPARE(content, AutostartEntry::content(QCoreApplication::applicationFilePath()));
        // The path must be quoted as one argument, or a program folder with a space in its name
        // would split the command.
        QVERIFY(content.contains(" \"" + QFile::encodeName(QCoreApplication::applicationFilePath()) +
                                 "\" --restore-proxy\n"));
    }

    void hostChannelWithoutReceiverLogsAndCompletes() {
        QStringList log;
        DebugLog::setObserver([&](const QString &line) { log << line; });
        const auto channel = HostChannel::create();
        bool done = false;
        QObject context;
        // The answer may come from the event loop, so the wait below keeps it running while the
        // context and the flag are still alive.
        channel->send(QStringLiteral("toLogcat,null"), &context, [&] { done = true; });
        QTRY_VERIFY(done);
        DebugLog::setObserver({});
        QCOMPARE(log.size(), 1);
        QVERIFY(log.first().contains(QStringLiteral("toLogcat,null")));
    }

    void deviceIdIsStable() {
        const auto id = DeviceId::create();
        // Two separately created objects must agree, so the value cannot be made afresh for each
        // one.
        QCOMPARE(id->value(), DeviceId::create()->value());
    }
};

QTEST_MAIN(TstPlatformServices)
#include "tst_platformservices.moc"
