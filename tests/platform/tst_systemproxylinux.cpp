/*
 * Drives the desktop proxy setting and checks both its answer and its traces. Cases put stub tools
 * in a private folder, point PATH there, choose a desktop through XDG_CURRENT_DESKTOP and call
 * runOp(), which turns the asynchronous answer into a plain result; the stubs' log then shows
 * which commands ran and in what order. GNOME's setting leaves no trace in that log and is read
 * back with gsettings instead. Environment, log and stub folder are shared by the cases, so
 * cleanup() resets them after each one.
 */
#include "SystemProxyLinux.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

// The desktop proxy setting on Linux. The desktop tools are replaced by recording stubs on PATH, except in
// the last case, which writes the real GNOME setting (GSettings key file in the test session's home).
class TstSystemProxyLinux : public QObject {
    Q_OBJECT
private:
    // Holds the stub folder "bin", the call log and the empty schema folder; it lives as long as
    // the test object, while cleanup() renews "bin" and the log.
    QTemporaryDir m_dir;
    QString m_log;
    // PATH as it was at the start. Cases cut PATH down to the stub folder, and gsettings or any
    // other real tool is found again only once this is put back.
    QByteArray m_path;

    // A stub that records "name args..." and exits with `exitCode`, writing `stderrText` first.
    void addStub(const QString &name, int exitCode, const QString &stderrText = {}) {
        // The folder "bin" must exist already; initTestCase() makes it and cleanup() makes it
        // anew.
        const QString path = m_dir.filePath(QStringLiteral("bin/") + name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\necho \"${0##*/} $*\" >> '%1'\necho '%2' >&2\nexit %3\n")
                       .arg(m_log, stderrText)
                       .arg(exitCode)
                       .toUtf8());
        // Closing flushes the text and ends the write access; Linux refuses to run a file that is
        // still open for writing.
        file.close();
        QVERIFY(
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    // One entry for each stub call since the last cleanup(), oldest first. Without a log file no
    // stub has run, which reads as an empty list and not as an error.
    QStringList recorded() const {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    static PlatformResult runOp(SystemProxy &proxy, bool set) {
        QObject context;
        std::optional<PlatformResult> result;
        auto done = [&](const PlatformResult &r) { result = r; };
        if (set)
            proxy.set(QStringLiteral("127.0.0.1"), 10808, &context, done);
        else
            proxy.clear(&context, done);
        // On a timeout the macro does a bare return, which a function with a result does not
        // allow; inside a lambda it leaves just the lambda, and the next line turns the missing
        // answer into a failure.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000); }();
        return result.value_or(PlatformResult::failure(QStringLiteral("no answer")));
    }

    // Guards the cases that need settings kept in a key file, which settings held in memory could
    // not show to another process.
    static bool inTestSession() { return qEnvironmentVariableIsSet("NORVEL_TEST_SESSION"); }

    // Asks in a separate process, so it sees what was really stored and not what this process has
    // cached. gsettings prints values in GVariant notation: a string keeps its single quotes, as
    // in 'manual', and a number has none. If the tool cannot be started the result is empty.
    static QString gsettingsGet(const QString &schema, const QString &key) {
        QProcess p;
        p.start(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("bin")));
        m_log = m_dir.filePath(QStringLiteral("calls.log"));
        m_path = qgetenv("PATH");
        // Never the desktop of the person running the tests: the private test session's key file, or
        // else settings held in memory.
        if (qgetenv("GSETTINGS_BACKEND") != "keyfile")
            qputenv("GSETTINGS_BACKEND", "memory");
    }

    // Runs after each row of a table as well as after each plain case. It leaves GNOME as the
    // desktop, which the cases that name no desktop of their own then get.
    void cleanup() {
        qputenv("PATH", m_path);
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        QFile::remove(m_log);
        // Stubs of one row must not reach the next: "KDE without kwriteconfig fails" counts on an
        // empty folder.
        QDir(m_dir.filePath(QStringLiteral("bin"))).removeRecursively();
        QDir(m_dir.path()).mkpath(QStringLiteral("bin"));
    }

    void desktops_data() {
        QTest::addColumn<QByteArray>("desktop");
        QTest::addColumn<QStringList>("stubs"); // name or name=exitcode
        QTest::addColumn<bool>("set");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("expected"); // recorded command lines, in order

        const QString reparse = QStringLiteral(
            "dbus-send --type=signal /KIO/Scheduler org.kde.KIO.Scheduler.reparseSlaveConfiguration string:");
        auto kde = [](const QString &tool, const QString &key, const QString &value) {
            return tool + QStringLiteral(" --file kioslaverc --group Proxy Settings --key ") + key + u' ' +
                   value;
        };
        // The order is part of the check. ProxyType comes after the addresses and the exceptions,
        // so the proxy is not switched on before they are in place, and the signal comes last,
        // when there is something new to read.
        const QStringList kdeSet = {
            kde(QStringLiteral("kwriteconfig6"), QStringLiteral("httpProxy"),
                QStringLiteral("http://127.0.0.1 10808")),
            kde(QStringLiteral("kwriteconfig6"), QStringLiteral("httpsProxy"),
                QStringLiteral("http://127.0.0.1 10808")),
            kde(QStringLiteral("kwriteconfig6"), QStringLiteral("NoProxyFor"),
                QStringLiteral("localhost,127.0.0.1,::1")),
            kde(QStringLiteral("kwriteconfig6"), QStringLiteral("ProxyType"), QStringLiteral("1")),
            reparse,
        };
        // GNOME's setting is written in-process: no command runs for it.
        QTest::newRow("GNOME set leaves KDE alone")
            << QByteArray("GNOME") << QStringList{QStringLiteral("kwriteconfig6")} << true << true
            << QStringList{};
        // XDG_CURRENT_DESKTOP is a list separated by colons, so GNOME has to be found as one of
        // its entries and not as the whole value.
        QTest::newRow("Ubuntu's GNOME clear")
            << QByteArray("ubuntu:GNOME") << QStringList{} << false << true << QStringList{};
        QTest::newRow("KDE set with kwriteconfig6, then reparse")
            << QByteArray("KDE") << QStringList{QStringLiteral("kwriteconfig6"), QStringLiteral("dbus-send")}
            << true << true << kdeSet;
        // With just the older tool on PATH, that one is used. Clearing writes ProxyType alone and
        // leaves the stored addresses as they are.
        QTest::newRow("KDE clear with kwriteconfig5")
            << QByteArray("KDE") << QStringList{QStringLiteral("kwriteconfig5"), QStringLiteral("dbus-send")}
            << false << true
            << QStringList{
                   kde(QStringLiteral("kwriteconfig5"), QStringLiteral("ProxyType"), QStringLiteral("0")),
                   reparse};
        // On KDE itself a missing tool is an error, while the unknown desktop further down
        // succeeds without it.
        QTest::newRow("KDE without kwriteconfig fails")
            << QByteArray("KDE") << QStringList{} << true << false << QStringList{};
        // The desktop is neither GNOME nor KDE, so both settings are written; the log shows the
        // KDE half, the GNOME half being done in-process.
        QTest::newRow("unknown desktop writes both")
            << QByteArray("XFCE") << QStringList{QStringLiteral("kwriteconfig6"), QStringLiteral("dbus-send")}
            << true << true << kdeSet;
        // One setting that can be written is enough on an unknown desktop: the lack of a KDE tool
        // is no failure here.
        QTest::newRow("unknown desktop with GNOME's schemas only")
            << QByteArray("") << QStringList{} << false << true << QStringList{};
        // "=1" makes the stub exit with 1. The failing call is recorded, and the signal is not
        // sent after it, so a single line is expected.
        QTest::newRow("unknown desktop: GNOME works, KDE fails")
            << QByteArray("XFCE")
            << QStringList{QStringLiteral("kwriteconfig6=1"), QStringLiteral("dbus-send")} << false << false
            << QStringList{
                   kde(QStringLiteral("kwriteconfig6"), QStringLiteral("ProxyType"), QStringLiteral("0"))};
        // The value is written, but running programs were not told to read it again, so the whole
        // operation counts as failed.
        QTest::newRow("KDE reparse signal failing is a failure")
            << QByteArray("KDE")
            << QStringList{QStringLiteral("kwriteconfig6"), QStringLiteral("dbus-send=1")} << false << false
            << QStringList{
                   kde(QStringLiteral("kwriteconfig6"), QStringLiteral("ProxyType"), QStringLiteral("0")),
                   reparse};
    }

    void desktops() {
        QFETCH(QByteArray, desktop);
        QFETCH(QStringList, stubs);
        QFETCH(bool, set);
        QFETCH(bool, ok);
        QFETCH(QStringList, expected);

        for (const QString &stub : stubs) {
            const QStringList parts = stub.split(u'=');
            // "kwriteconfig6=1" splits into the name and exit code 1; a name without "=" gets 0.
            addStub(parts.first(), parts.size() > 1 ? parts.at(1).toInt() : 0,
                    QStringLiteral("refused by stub"));
        }
        // The stub folder alone, not put in front of the old value: a real kwriteconfig on the
        // machine would otherwise be found in the rows that expect none, and would change the
        // user's settings.
        qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("bin"))));
        qputenv("XDG_CURRENT_DESKTOP", desktop);

        SystemProxyLinux proxy;
        const PlatformResult result = runOp(proxy, set);
        QCOMPARE(result.ok, ok);
        if (!ok)
            QVERIFY(!result.error.isEmpty());
        // Where a stub was made to fail, what it wrote to stderr must reach the error text.
        // Without stubs there is no such text, and the check above for some error is enough.
        if (!ok && !stubs.isEmpty() && stubs.join(u' ').contains(u'='))
            QVERIFY2(result.error.contains(QStringLiteral("refused by stub")), qPrintable(result.error));
        QCOMPARE(recorded(), expected);
    }

    void answerDroppedWithContext() {
        SystemProxyLinux proxy;
        bool answered = false;
        {
            // Destroyed at the end of this block, before the event loop runs again, so the answer
            // is still on its way when its context goes.
            QObject context;
            proxy.clear(&context, [&](const PlatformResult &) { answered = true; });
        }
        // Time enough for an answer to arrive if it were not dropped; there is no event to wait
        // for, since the wanted outcome is that nothing happens.
        QTest::qWait(200);
        QVERIFY(!answered);
    }

    // The real GNOME setting, as another program on the desktop would read it.
    void realGnomeSetting() {
        if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty())
            QSKIP("gsettings is not installed");
        if (!inTestSession())
            QSKIP("run inside scripts/with-test-session");
        SystemProxyLinux proxy;
        // Both operations go through one proxy object, so clearing is also checked on an object
        // that has already set something.
        const PlatformResult on = runOp(proxy, true);
        QVERIFY2(on.ok, qPrintable(on.error));
        QCOMPARE(gsettingsGet(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")),
                 QStringLiteral("'manual'"));
        QCOMPARE(gsettingsGet(QStringLiteral("org.gnome.system.proxy.http"), QStringLiteral("host")),
                 QStringLiteral("'127.0.0.1'"));
        QCOMPARE(gsettingsGet(QStringLiteral("org.gnome.system.proxy.http"), QStringLiteral("port")),
                 QStringLiteral("10808"));
        QCOMPARE(gsettingsGet(QStringLiteral("org.gnome.system.proxy.https"), QStringLiteral("host")),
                 QStringLiteral("'127.0.0.1'"));
        QVERIFY(gsettingsGet(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("ignore-hosts"))
                    .contains(QStringLiteral("'127.0.0.0/8'")));

        const PlatformResult off = runOp(proxy, false);
        QVERIFY2(off.ok, qPrintable(off.error));
        QCOMPARE(gsettingsGet(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")),
                 QStringLiteral("'none'"));
    }

    // A desktop without GNOME's settings. The schemas are looked up once per process, so this runs again
    // as a child with no schema directory.
    void withoutGnomeSchemas() {
        // The child's half: the parent's half below sets this variable and starts the program
        // again. The child has its own temporary folder, so its "bin" is empty and no KDE tool is
        // found either.
        if (qEnvironmentVariableIsSet("NORVEL_CHILD_WITHOUT_SCHEMAS")) {
            SystemProxyLinux proxy;
            qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("bin"))));
            const PlatformResult gnome = runOp(proxy, true);
            // On GNOME the missing schemas are the error, and it says so.
            QVERIFY(!gnome.ok);
            QVERIFY2(gnome.error.contains(QStringLiteral("not installed")), qPrintable(gnome.error));
            qputenv("XDG_CURRENT_DESKTOP", "XFCE");
            // On an unknown desktop neither setting is available now, which is a different error:
            // with nothing to write, success would be a false report.
            const PlatformResult unknown = runOp(proxy, false);
            QVERIFY(!unknown.ok);
            QVERIFY2(unknown.error.contains(QStringLiteral("no desktop proxy setting")),
                     qPrintable(unknown.error));
            // Without this the child would go on to start a child of its own, and so on.
            return;
        }
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("empty")));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NORVEL_CHILD_WITHOUT_SCHEMAS"), QStringLiteral("1"));
        // GSettings looks for schemas below the data folders and in GSETTINGS_SCHEMA_DIR. Both
        // data variables therefore point at an empty folder and the third is removed; any one left
        // alone could bring the schemas back.
        env.insert(QStringLiteral("XDG_DATA_DIRS"), m_dir.filePath(QStringLiteral("empty")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("empty")));
        env.remove(QStringLiteral("GSETTINGS_SCHEMA_DIR"));
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        QProcess child;
        child.setProcessEnvironment(env);
        // Both output streams in one, so that readAll() below shows the child's whole report if it
        // fails.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Naming the function makes the child run this one case; initTestCase() and cleanup() run
        // there as well.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("withoutGnomeSchemas")});
        QVERIFY(child.waitForFinished(30000));
        // A crash can leave any exit code, so the way the child ended is checked too. QtTest's
        // exit code is zero when no check failed.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAll().constData());
    }

    // The settings backend refusing the write (its directory gone) is a failure, and KDE is then not
    // written either. Last, since the backend notices the directory's return only later.
    void gnomeRefusalIsAFailure() {
        if (!inTestSession())
            QSKIP("run inside scripts/with-test-session");
        SystemProxyLinux proxy;
        QVERIFY(runOp(proxy, false).ok); // the backend exists before its directory goes
        // Where GSettings' key file backend keeps its file, below the user's configuration folder.
        const QString settingsDir =
            QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                .filePath(QStringLiteral("glib-2.0/settings"));
        QVERIFY(QDir(settingsDir).removeRecursively());
        {
            QFile blocker(settingsDir); // a file where the directory was: refused even for root
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        // Both KDE tools are present and would succeed, so the empty log at the end shows that
        // they were not tried, not that they were missing.
        addStub(QStringLiteral("kwriteconfig6"), 0);
        addStub(QStringLiteral("dbus-send"), 0);
        qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("bin"))));
        qputenv("XDG_CURRENT_DESKTOP", "XFCE");
        const PlatformResult result = runOp(proxy, true);
        // The folder is put back before the checks, since a failing check returns at once and
        // would leave the blocking file in place.
        QFile::remove(settingsDir);
        QDir().mkpath(settingsDir);
        QVERIFY(!result.ok);
        QVERIFY2(result.error.startsWith(QStringLiteral("GNOME proxy setting failed: ")),
                 qPrintable(result.error));
        QCOMPARE(recorded(), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TstSystemProxyLinux)
#include "tst_systemproxylinux.moc"
