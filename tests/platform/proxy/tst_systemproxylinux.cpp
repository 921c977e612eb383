/*
 * Drives SystemProxyLinux through set, clear and current, and checks what ends up in GNOME's and
 * KDE's proxy settings. The cases share one temporary directory holding the stub tools, their call
 * log and the saved-setting file, and cleanup() empties these between cases so that each starts
 * with nothing recorded or saved. Answers arrive through callbacks, so the helpers spin the event
 * loop until one comes or a time limit passes. Crashes, and backend choices that GLib makes once
 * per process, are played out by running this same program again as a child, steered by
 * environment variables. Cases that need the real desktop tools or the private test session skip
 * themselves when these are missing.
 */
#include "platform/proxy/GnomeProxyBackend.h"
#include "platform/proxy/GnomeProxySettings.h"
#include "platform/proxy/KdeProxyBackend.h"
#include "platform/proxy/SystemProxyLinux.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <functional>
#include <optional>

// The desktop proxy setting on Linux. The desktop tools are replaced by recording stubs on PATH, except in
// the last case, which writes the real GNOME setting (GSettings key file in the test session's home).
class TstSystemProxyLinux : public QObject {
    Q_OBJECT
private:
    // Holds bin/ for the stubs, the call log and the saved-setting file, and goes with the test
    // object. A child process gets a directory of its own, so a path both must share has to be
    // handed over.
    QTemporaryDir m_dir;
    // Set once in initTestCase() and written into each stub's script, so addStub() must not run
    // before that.
    QString m_log;
    // PATH as it was before a case changed it; cleanup() puts it back, and the KDE cases append it
    // after the stub directory.
    QByteArray m_path;

    // A stub that records "name args..." and exits with `exitCode`, writing `stderrText` first.
    void addStub(const QString &name, int exitCode, const QString &stderrText = {}) {
        // The bin directory must exist already, as opening the file does not create it. A QVERIFY
        // that fails here returns from this helper only; the calling case is marked failed but
        // runs on.
        const QString path = m_dir.filePath(QStringLiteral("bin/") + name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\necho \"${0##*/} $*\" >> '%1'\necho '%2' >&2\nexit %3\n")
                       .arg(m_log, stderrText)
                       .arg(exitCode)
                       .toUtf8());
        // Closing flushes the script and drops the write handle; Linux refuses to execute a file
        // that is still open for writing.
        file.close();
        QVERIFY(
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    // The recorded command lines; a read's default value (which marks a missing key) is left out.
    QStringList recorded() const {
        QFile file(m_log);
        // The log comes into being with the first stub call, so a missing file means that no
        // command ran and equals an expected empty list.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Lines stay in the order the commands ran, which the expected lists depend on.
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // Without a default indexOf gives -1, and left(-1) returns the whole string, so write
        // commands pass through unchanged. A read such as "kreadconfig6 ... --key httpProxy
        // --default x" is cut after httpProxy.
        for (QString &line : lines)
            line = line.left(line.indexOf(QStringLiteral(" --default")));
        return lines;
    }

    // Nothing in these cases creates the data directory. Every SystemProxyLinux given this path
    // shares the file, which is how a new object takes up what an earlier one, or a dead child,
    // left behind.
    QString savedPath() const { return m_dir.filePath(QStringLiteral("data/saved-system-proxy.json")); }

    // Turns the callback interface into a plain call: start the operation, run the event loop
    // until the answer is stored, return it. The context dies on return, so an answer that comes
    // after the time limit is dropped and does not write to a result that is gone.
    static PlatformResult runOp(SystemProxy &proxy, bool set) {
        QObject context;
        std::optional<PlatformResult> result;
        auto done = [&](const PlatformResult &r) { result = r; };
        if (set)
            proxy.set(QStringLiteral("127.0.0.1"), 10808, &context, done);
        else
            proxy.clear(&context, done);
        // On failure the QTRY macros execute a bare return, which does not compile in a function
        // that returns a value; the lambda gives them a void function to leave. After a timeout
        // the code below still runs and returns the "no answer" failure.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000); }();
        return result.value_or(PlatformResult::failure(QStringLiteral("no answer")));
    }

    // Works as runOp() does, but a timeout yields a default SystemProxyState, so callers look at
    // known or at a definite port before trusting the rest.
    static SystemProxyState currentOf(SystemProxy &proxy) {
        QObject context;
        std::optional<SystemProxyState> state;
        proxy.current(&context, [&](const SystemProxyState &s) { state = s; });
        [&] { QTRY_VERIFY_WITH_TIMEOUT(state.has_value(), 10000); }();
        return state.value_or(SystemProxyState{});
    }

    // How a connection ends before the user's setting must be back; or the window closes (a clear with
    // nothing saved) without a connection.
    enum class Ending { Disconnect, CrashThenStaleClear, CrashThenConnectAgain, CloseWithoutConnect };

    // Runs this test program again to connect and die without a clear, as a crash of the client would.
    void connectInChildAndDie() {
        // Taken from the environment as it is now, so PATH, the desktop name and the configuration
        // home that a case set with qputenv reach the child too. The variable's value is the
        // parent's saved-file path, because the child's own temporary directory is a different
        // one.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NORVEL_CHILD_CONNECT_AND_DIE"), savedPath());
        QProcess child;
        child.setProcessEnvironment(env);
        // Merged so that the child's warnings and test output can be shown as the failure message
        // below.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The named test function keeps the child to one case at most, but it is never reached:
        // initTestCase() runs first, sees the variable and ends the process.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("answerDroppedWithContext")});
        // Longer than the 10 seconds runOp() allows inside the child, so a set that gets no answer
        // is reported by the child itself and not as a hung process.
        QVERIFY(child.waitForFinished(30000));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAll().constData());
    }

    // Connects and ends as `ending` says; the client's own setting is in place while connected, when
    // `whileConnected` looks at it (after the crash, and after the connect again).
    void connectAndEnd(Ending ending, const std::function<void()> &whileConnected = {}) {
        // No set comes before this clear and nothing is saved, so the caller's comparison shows
        // that a mere close leaves the user's setting alone. whileConnected is not called, as
        // there is no connection to look at.
        if (ending == Ending::CloseWithoutConnect) {
            SystemProxyLinux proxy(savedPath());
            const PlatformResult off = runOp(proxy, false);
            QVERIFY2(off.ok, qPrintable(off.error));
            return;
        }
        // The plain path: one object sets, reports its own address as the current one, and clears.
        if (ending == Ending::Disconnect) {
            SystemProxyLinux proxy(savedPath());
            const PlatformResult on = runOp(proxy, true);
            QVERIFY2(on.ok, qPrintable(on.error));
            const SystemProxyState state = currentOf(proxy);
            QVERIFY(state.known && state.enabled);
            QCOMPARE(state.host, QStringLiteral("127.0.0.1"));
            QCOMPARE(state.port, quint16(10808));
            if (whileConnected)
                whileConnected();
            const PlatformResult off = runOp(proxy, false);
            QVERIFY2(off.ok, qPrintable(off.error));
            return;
        }
        connectInChildAndDie();
        SystemProxyLinux next(savedPath());
        // The next start finds the dead client's proxy (once this process has noticed the other's write).
        QTRY_COMPARE_WITH_TIMEOUT(currentOf(next).port, quint16(10808), 10000);
        QVERIFY(currentOf(next).enabled);
        if (whileConnected)
            whileConnected();
        if (ending == Ending::CrashThenConnectAgain) {
            const PlatformResult on = runOp(next, true);
            QVERIFY2(on.ok, qPrintable(on.error));
            if (whileConnected)
                whileConnected();
        }
        // Both crash endings finish here; for the stale clear it is the first operation the new
        // object performs.
        const PlatformResult off = runOp(next, false);
        QVERIFY2(off.ok, qPrintable(off.error));
    }

    // Rows are filled in column order, so this has to be called after the "own" column is added
    // and before "bypassed". The value travels as an int and is cast back to Ending in the test.
    static void addEndings() { QTest::addColumn<int>("ending"); }
    // Streams the first two columns and returns the row, so the caller must still stream the
    // third. A row is named after both parts, for instance "setup script, disconnect".
    static QTestData &addRow(const char *name, const QVariant &fixture, Ending ending) {
        const char *suffix = ending == Ending::Disconnect            ? ", disconnect"
                             : ending == Ending::CrashThenStaleClear ? ", crash, stale clear at start"
                             : ending == Ending::CloseWithoutConnect ? ", closed without a connect"
                                                                     : ", crash, connect and disconnect";
        return QTest::newRow((QByteArray(name) + suffix).constData()) << fixture << int(ending);
    }

    // Seven lines in a fixed order, such as mode='manual' and http port=3128, read by the
    // gsettings tool in a process of its own. They therefore show what was really stored, not what
    // this process holds in memory.
    static QStringList gnomeKeys() {
        QStringList values;
        const QString proxy = QStringLiteral("org.gnome.system.proxy");
        for (const QString &key :
             {QStringLiteral("mode"), QStringLiteral("ignore-hosts"), QStringLiteral("autoconfig-url")})
            values << key + u'=' + gsettingsGet(proxy, key);
        for (const QString &scheme : {QStringLiteral("http"), QStringLiteral("https")}) {
            for (const QString &key : {QStringLiteral("host"), QStringLiteral("port")})
                values << scheme + u' ' + key + u'=' + gsettingsGet(proxy + u'.' + scheme, key);
        }
        return values;
    }

    // kioslaverc's proxy group as a set of lines.
    static QStringList kioslaverc() {
        // Looked up again at each call, so the result depends on XDG_CONFIG_HOME at that moment. A
        // missing file and an empty one both give an empty list.
        QFile file(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("kioslaverc")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // Sorted because a key that was removed and written again may land on another line; only
        // the content has to match.
        lines.sort();
        return lines;
    }

    static bool inTestSession() { return qEnvironmentVariableIsSet("NORVEL_TEST_SESSION"); }

    // Both tools are required, since the user's values must be read before they can be saved and
    // written back.
    static bool kdeToolsInstalled() {
        return !QStandardPaths::findExecutable(QStringLiteral("kwriteconfig5")).isEmpty() &&
               !QStandardPaths::findExecutable(QStringLiteral("kreadconfig5")).isEmpty();
    }

    // The KDE desktop with the real kwriteconfig/kreadconfig on a kioslaverc in `config`, the reparse signal
    // stubbed; the configuration home comes back when the guard goes.
    [[nodiscard]] auto useKdeIn(const QTemporaryDir &config) {
        // The guard restores the configuration home alone; PATH and the desktop name are left to
        // cleanup(). Callers must keep the guard in a variable and declare it after the directory,
        // so that the variable stops pointing there before the directory is deleted.
        const QByteArray savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        addStub(QStringLiteral("dbus-send"), 0);
        // The stub directory comes first, so its dbus-send hides the real one and no signal
        // reaches a running desktop, while kwriteconfig5 and kreadconfig5 are still found further
        // along PATH.
        qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("bin"))) + ':' + m_path);
        qputenv("XDG_CURRENT_DESKTOP", "KDE");
        return qScopeGuard([savedConfigHome] { qputenv("XDG_CONFIG_HOME", savedConfigHome); });
    }

    // Returns the value in GVariant text form: strings keep their single quotes, as in 'manual',
    // and numbers are bare, as in 10808. A tool that fails to start gives an empty string.
    static QString gsettingsGet(const QString &schema, const QString &key) {
        QProcess p;
        p.start(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

private slots:
    // Qt Test calls this before any test function, which lets the child branch take over whichever
    // function was named on the command line.
    void initTestCase() {
        // The crash of a connected client: set, then gone without a clear.
        if (qEnvironmentVariableIsSet("NORVEL_CHILD_CONNECT_AND_DIE")) {
            SystemProxyLinux proxy(qEnvironmentVariable("NORVEL_CHILD_CONNECT_AND_DIE"));
            const PlatformResult on = runOp(proxy, true);
            if (!on.ok)
                qWarning("%s", qPrintable(on.error));
            // _Exit skips destructors and exit handlers, so nothing gets a chance to clear the
            // proxy or remove the saved file. The exit code is all the parent checks.
            std::_Exit(on.ok ? 0 : 1);
        }
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("bin")));
        m_log = m_dir.filePath(QStringLiteral("calls.log"));
        // Must be read before a case changes PATH, as cleanup() puts this value back after every
        // data row.
        m_path = qgetenv("PATH");
        // Never the desktop of the person running the tests: the private test session's key file, or
        // else settings held in memory.
        if (qgetenv("GSETTINGS_BACKEND") != "keyfile" &&
            !qEnvironmentVariableIsSet("NORVEL_CHILD_DCONF_WITHOUT_BUS"))
            qputenv("GSETTINGS_BACKEND", "memory");
    }

    // Runs after each data row, not just after each function, and also when a row fails or skips.
    // What a case changes beyond this, such as the configuration home, it has to restore itself.
    void cleanup() {
        qputenv("PATH", m_path);
        // Later cases that name no desktop of their own therefore run as on GNOME.
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        QFile::remove(m_log);
        QFile::remove(savedPath());
        // Removing the whole directory keeps one row's stubs from being found by the next; it is
        // made again at once because addStub() expects it.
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
        // Builds the line as a stub logs it, with unquoted arguments, for example "kwriteconfig6
        // --file kioslaverc --group Proxy Settings --key ProxyType 1".
        auto kde = [](const QString &tool, const QString &key, const QString &value) {
            return tool + QStringLiteral(" --file kioslaverc --group Proxy Settings --key ") + key + u' ' +
                   value;
        };
        auto kdeRead = [](const QString &key) {
            return QStringLiteral("kreadconfig6 --file kioslaverc --group Proxy Settings --key ") + key;
        };
        // What set() changes is read and saved first.
        const QStringList kdeReads = {
            kdeRead(QStringLiteral("httpProxy")), kdeRead(QStringLiteral("httpsProxy")),
            kdeRead(QStringLiteral("NoProxyFor")), kdeRead(QStringLiteral("ProxyType"))};
        // The lists are compared whole, so order counts: four reads, then the addresses and the
        // bypass list, then the ProxyType switch, and the reparse signal last, when everything it
        // announces is written. The kreadconfig6 stub prints nothing on standard output, so no
        // exceptions of the user's join the bypass list here.
        const QStringList kdeSet =
            kdeReads +
            QStringList{
                kde(QStringLiteral("kwriteconfig6"), QStringLiteral("httpProxy"),
                    QStringLiteral("http://127.0.0.1 10808")),
                kde(QStringLiteral("kwriteconfig6"), QStringLiteral("httpsProxy"),
                    QStringLiteral("http://127.0.0.1 10808")),
                kde(QStringLiteral("kwriteconfig6"), QStringLiteral("NoProxyFor"),
                    QStringLiteral("localhost,127.0.0.0/8,::1,10.0.0.0/8,172.16.0.0/12,192.168.0.0/16,"
                                   "169.254.0.0/16,fe80::/10,.local")),
                kde(QStringLiteral("kwriteconfig6"), QStringLiteral("ProxyType"), QStringLiteral("1")),
                reparse,
            };
        // GNOME's setting is written in-process: no command runs for it.
        QTest::newRow("GNOME set leaves KDE alone")
            << QByteArray("GNOME") << QStringList{QStringLiteral("kwriteconfig6")} << true << true
            << QStringList{};
        // XDG_CURRENT_DESKTOP is a colon-separated list, so GNOME has to be recognised as one of
        // its entries and not by comparing the whole string.
        QTest::newRow("Ubuntu's GNOME clear")
            << QByteArray("ubuntu:GNOME") << QStringList{} << false << true << QStringList{};
        const QStringList kdeTools = {QStringLiteral("kwriteconfig6"), QStringLiteral("kreadconfig6"),
                                      QStringLiteral("dbus-send")};
        QTest::newRow("KDE set with kwriteconfig6, then reparse")
            << QByteArray("KDE") << kdeTools << true << true << kdeSet;
        // With no kreadconfig6 the user's values could not be saved, so the set must fail before
        // its first write, although the tool for writing is there.
        QTest::newRow("KDE set that cannot read first changes nothing")
            << QByteArray("KDE") << QStringList{QStringLiteral("kwriteconfig6"), QStringLiteral("dbus-send")}
            << true << false << QStringList{};
        // The first read exits with 1 and the sequence stops there: the log holds the httpProxy
        // read and neither further reads nor a write.
        QTest::newRow("KDE set whose read fails changes nothing")
            << QByteArray("KDE")
            << QStringList{QStringLiteral("kwriteconfig6"), QStringLiteral("kreadconfig6=1"),
                           QStringLiteral("dbus-send")}
            << true << false << kdeReads.mid(0, 1);
        // With nothing saved and no tool to read the setting, clear just switches the proxy off
        // and signals. Compare the rows closed without a connect further down, where the real read
        // tool is present and the user's setting stays.
        QTest::newRow("KDE clear with kwriteconfig5")
            << QByteArray("KDE") << QStringList{QStringLiteral("kwriteconfig5"), QStringLiteral("dbus-send")}
            << false << true
            << QStringList{
                   kde(QStringLiteral("kwriteconfig5"), QStringLiteral("ProxyType"), QStringLiteral("0")),
                   reparse};
        QTest::newRow("KDE without kwriteconfig fails")
            << QByteArray("KDE") << QStringList{} << true << false << QStringList{};
        // The expected commands equal those of KDE, because the GNOME half of the work runs
        // in-process and leaves no line in the log.
        QTest::newRow("unknown desktop writes both")
            << QByteArray("XFCE") << kdeTools << true << true << kdeSet;
        // No KDE tools are on PATH, yet the clear succeeds: on an unnamed desktop one setting that
        // can be written is enough.
        QTest::newRow("unknown desktop with GNOME's schemas only")
            << QByteArray("") << QStringList{} << false << true << QStringList{};
        // One half failing makes the whole operation fail, even though GNOME's setting was
        // written. The failed write also ends the KDE sequence, so no reparse signal follows.
        QTest::newRow("unknown desktop: GNOME works, KDE fails")
            << QByteArray("XFCE")
            << QStringList{QStringLiteral("kwriteconfig6=1"), QStringLiteral("dbus-send")} << false << false
            << QStringList{
                   kde(QStringLiteral("kwriteconfig6"), QStringLiteral("ProxyType"), QStringLiteral("0"))};
        // The write went through, but running programs would not hear of it, so the caller is told
        // of a failure.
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

        // "kreadconfig6=1" splits into the name and exit code 1; a bare name gets exit code 0.
        // Every stub writes the same message to standard error.
        for (const QString &stub : stubs) {
            const QStringList parts = stub.split(u'=');
            addStub(parts.first(), parts.size() > 1 ? parts.at(1).toInt() : 0,
                    QStringLiteral("refused by stub"));
        }
        // Only the stub directory is searched, so KDE tools installed on the machine cannot change
        // which row's outcome is seen.
        qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("bin"))));
        qputenv("XDG_CURRENT_DESKTOP", desktop);

        SystemProxyLinux proxy(savedPath());
        const PlatformResult result = runOp(proxy, set);
        QCOMPARE(result.ok, ok);
        if (!ok)
            QVERIFY(!result.error.isEmpty());
        // Where a stub was told to fail, its own error text has to reach the caller. Rows that
        // fail because a tool is missing have no "=" in their list and need only some non-empty
        // message.
        if (!ok && !stubs.isEmpty() && stubs.join(u' ').contains(u'='))
            QVERIFY2(result.error.contains(QStringLiteral("refused by stub")), qPrintable(result.error));
        QCOMPARE(recorded(), expected);
    }

    // The context dies before the event loop has run again, so the callback must not be called. An
    // answer given directly inside clear() would fail this case as well.
    void answerDroppedWithContext() {
        SystemProxyLinux proxy(savedPath());
        bool answered = false;
        {
            QObject context;
            proxy.clear(&context, [&](const PlatformResult &) { answered = true; });
        }
        // Runs the event loop long enough for a pending answer to be delivered, had it not been
        // tied to the context.
        QTest::qWait(200);
        QVERIFY(!answered);
    }

    // The real GNOME setting, as another program on the desktop would read it.
    void realGnomeSetting() {
        if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty())
            QSKIP("gsettings is not installed");
        // Outside the session the settings live in this process's memory, where a separate
        // gsettings process cannot see them.
        if (!inTestSession())
            QSKIP("run inside scripts/with-test-session");
        SystemProxyLinux proxy(savedPath());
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

    // The user's own GNOME setting comes back exactly, however the connection ended. While connected, the
    // local network and the user's own exceptions bypass the proxy, each once.
    void gnomeUserSettingComesBack_data() {
        // Three columns, of which addRow() fills the first two and each row below streams the
        // last.
        QTest::addColumn<QVariant>("own");
        addEndings();
        QTest::addColumn<QString>("bypassed");
        GnomeProxySettings::Setting manual;
        manual.mode = QStringLiteral("manual");
        manual.ignoreHosts = {QStringLiteral("*.corp.example"), QStringLiteral("10.0.0.0/8")};
        manual.httpHost = QStringLiteral("office-proxy.example");
        manual.httpPort = 3128;
        manual.httpsHost = QStringLiteral("secure-proxy.example");
        manual.httpsPort = 3129;
        // A script setup with ports but no hosts: those 8080 values have no effect in this mode,
        // but set() overwrites them and they must still come back.
        GnomeProxySettings::Setting script;
        script.mode = QStringLiteral("auto");
        script.ignoreHosts = {QStringLiteral("localhost")};
        script.autoconfigUrl = QStringLiteral("http://wpad.corp.example/proxy.pac");
        script.httpPort = 8080;
        script.httpsPort = 8080;
        // Two settings times four endings give eight rows. For the ending without a connect the
        // bypassed value is carried but not looked at.
        for (const Ending ending : {Ending::Disconnect, Ending::CrashThenStaleClear,
                                    Ending::CrashThenConnectAgain, Ending::CloseWithoutConnect}) {
            addRow("manual proxy on another port", QVariant::fromValue(GnomeProxyBackend::toJson(manual)),
                   ending)
                << QStringLiteral(
                       "['*.corp.example', '10.0.0.0/8', 'localhost', '127.0.0.0/8', '::1', "
                       "'172.16.0.0/12', '192.168.0.0/16', '169.254.0.0/16', 'fe80::/10', '*.local']");
            addRow("setup script", QVariant::fromValue(GnomeProxyBackend::toJson(script)), ending)
                << QStringLiteral("['localhost', '127.0.0.0/8', '::1', '10.0.0.0/8', '172.16.0.0/12', "
                                  "'192.168.0.0/16', '169.254.0.0/16', 'fe80::/10', '*.local']");
        }
    }
    void gnomeUserSettingComesBack() {
        QFETCH(QVariant, own);
        QFETCH(QString, bypassed);
        QFETCH(int, ending);
        if (!inTestSession())
            QSKIP("run inside scripts/with-test-session");
        const auto setting = GnomeProxyBackend::fromJson(own.toJsonObject());
        QVERIFY(setting.has_value());
        // Written straight to the settings and not through SystemProxyLinux, so it counts as the
        // user's own and leaves no saved file.
        const PlatformResult written = GnomeProxySettings::write(*setting);
        QVERIFY2(written.ok, qPrintable(written.error));
        const QStringList before = gnomeKeys();
        // Makes sure the write has reached the store that other processes read; otherwise the
        // comparison at the end could pass with the fixture never in place.
        QVERIFY(before.contains(QStringLiteral("mode='") + setting->mode + u'\''));
        {
            SystemProxyLinux proxy(savedPath());
            const SystemProxyState state = currentOf(proxy);
            QVERIFY(state.known);
            // Only a manual proxy is reported as enabled. The script row is known but not enabled,
            // and its host is empty.
            QCOMPARE(state.enabled, setting->mode == QStringLiteral("manual"));
            QCOMPARE(state.host, setting->httpHost);
        }

        // A failed check inside the lambda returns from the lambda alone, so the connection is
        // still ended and the setting restored.
        connectAndEnd(Ending(ending), [&] {
            QTRY_COMPARE_WITH_TIMEOUT(
                gsettingsGet(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("ignore-hosts")),
                bypassed, 10000);
        });
        QCOMPARE(gnomeKeys(), before);
        // A file left behind would make a later clear act on a setting that has already been given
        // back.
        QVERIFY(!QFile::exists(savedPath()));
    }

    // A crash while connected leaves the saved file; the user then sets a proxy of their own; months later
    // the client is opened and closed without a connect. The close must leave the user's new proxy.
    void newerSettingSurvivesAClose_data() {
        QTest::addColumn<bool>("kde");
        QTest::newRow("GNOME") << false;
        QTest::newRow("KDE") << true;
    }
    void newerSettingSurvivesAClose() {
        QFETCH(bool, kde);
        if (!inTestSession())
            QSKIP("run inside scripts/with-test-session");
        QTemporaryDir config;
        // Restored by hand further down, not by a guard, because the file must be read while the
        // variable still points at the temporary directory.
        const QByteArray savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        if (kde) {
            if (QStandardPaths::findExecutable(QStringLiteral("kwriteconfig5")).isEmpty() ||
                QStandardPaths::findExecutable(QStringLiteral("kreadconfig5")).isEmpty())
                QSKIP(
                    "kwriteconfig5/kreadconfig5 are not installed (scripts/setup installs libkf5config-bin)");
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
            addStub(QStringLiteral("dbus-send"), 0);
            qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("bin"))) + ':' + m_path);
            qputenv("XDG_CURRENT_DESKTOP", "KDE");
            // The file object ends with this block, which writes its text to disk before the child
            // reads it.
            QFile file(config.filePath(QStringLiteral("kioslaverc")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Proxy Settings]\nProxyType=1\nhttpProxy=http://office-proxy.example 3128\n");
        } else {
            GnomeProxySettings::Setting office;
            office.mode = QStringLiteral("manual");
            office.httpHost = QStringLiteral("office-proxy.example");
            office.httpPort = 3128;
            QVERIFY(GnomeProxySettings::write(office).ok);
        }
        // The child saves the office proxy as the user's setting and dies with its own address in
        // place.
        connectInChildAndDie();
        QVERIFY(QFile::exists(savedPath()));
        // The user's own new proxy, set by hand after the crash.
        if (kde) {
            // Only the http address changes. ProxyType and httpsProxy keep what the client wrote,
            // so the setting is now a mixture, and the new address is what marks it as the user's.
            QCOMPARE(QProcess::execute(QStringLiteral("kwriteconfig5"),
                                       {QStringLiteral("--file"), QStringLiteral("kioslaverc"),
                                        QStringLiteral("--group"), QStringLiteral("Proxy Settings"),
                                        QStringLiteral("--key"), QStringLiteral("httpProxy"),
                                        QStringLiteral("http://home.example 8080")}),
                     0);
        } else {
            // Read first so that the mode, the https address and the exceptions stay as the client
            // left them; only the http address is changed, as in the KDE branch.
            GnomeProxySettings::Setting home;
            QVERIFY(GnomeProxySettings::read(home).ok);
            home.httpHost = QStringLiteral("home.example");
            home.httpPort = 8080;
            QVERIFY(GnomeProxySettings::write(home).ok);
        }
        // Taken after the user's change and before the close, so it includes the client's
        // leftovers, which must also stay untouched.
        const QStringList before = kde ? kioslaverc() : gnomeKeys();
        {
            SystemProxyLinux opened(savedPath());
            const PlatformResult closed = runOp(opened, false);
            QVERIFY2(closed.ok, qPrintable(closed.error));
        }
        // Read before the configuration home is put back, since kioslaverc() follows that
        // variable; the checks come after, so a failing one cannot leave the variable changed.
        const QStringList after = kde ? kioslaverc() : gnomeKeys();
        qputenv("XDG_CONFIG_HOME", savedConfigHome);
        QCOMPARE(after, before);
        // Two missing files would compare equal as empty lists; this makes sure there was a
        // setting to compare.
        QVERIFY(after.join(u'|').contains(QStringLiteral("home.example")));
        // The outdated copy is dropped although it was not restored, so no later clear can bring
        // the office proxy back.
        QVERIFY(!QFile::exists(savedPath()));
    }

    // With dconf and no session bus the write is accepted and dropped later with only a warning: only the
    // read-back tells. Run as a child, since the backend is chosen once per process.
    void gnomeDroppedWriteIsAFailure() {
        // The child's half of this case. The parent's half below starts the program again with
        // this variable set.
        if (qEnvironmentVariableIsSet("NORVEL_CHILD_DCONF_WITHOUT_BUS")) {
            SystemProxyLinux proxy(savedPath());
            const PlatformResult on = runOp(proxy, true);
            QVERIFY(!on.ok);
            QVERIFY2(on.error.contains(QStringLiteral("reads back")), qPrintable(on.error));
            return;
        }
        // The service sits in different places on different distributions, so the case is skipped
        // only when neither path exists.
        if (!QFile::exists(QStringLiteral("/usr/libexec/dconf-service")) &&
            !QFile::exists(QStringLiteral("/usr/lib/dconf/dconf-service")))
            QSKIP("dconf is not installed");
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NORVEL_CHILD_DCONF_WITHOUT_BUS"), QStringLiteral("1"));
        // initTestCase() would replace this with the memory backend; the variable set just above
        // makes it leave the value alone.
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("dconf"));
        // Points at a socket that is never created, so connecting to a session bus fails.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
        // The home, configuration and runtime directories all move into the temporary one, which
        // keeps the child away from the dconf database of whoever runs the tests.
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("gnomeDroppedWriteIsAFailure")});
        QVERIFY(child.waitForFinished(30000));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAll().constData());
    }

    // The user's own kioslaverc proxy group comes back line for line, with the keys that were missing
    // missing again. Real kwriteconfig/kreadconfig on a kioslaverc in a temporary home.
    void kdeUserSettingComesBack_data() {
        QTest::addColumn<QVariant>("own");
        addEndings();
        QTest::addColumn<QString>("bypassed");
        // There is no httpsProxy line on purpose. Connecting adds one, and the restore has to
        // remove the key again, not leave it empty.
        const QString manual = QStringLiteral("[Proxy Settings]\nNoProxyFor=.corp.example,10.0.0.0/8\n"
                                              "ProxyType=1\nhttpProxy=http://office-proxy.example 3128\n");
        // Only ProxyType and the script address exist here, so both addresses and the bypass list
        // that a set writes must vanish again.
        const QString script = QStringLiteral("[Proxy Settings]\nProxyType=2\n"
                                              "Proxy Config Script=http://wpad.corp.example/proxy.pac\n");
        for (const Ending ending : {Ending::Disconnect, Ending::CrashThenStaleClear,
                                    Ending::CrashThenConnectAgain, Ending::CloseWithoutConnect}) {
            addRow("manual proxy without an https one", manual, ending) << QStringLiteral(
                "NoProxyFor=.corp.example,10.0.0.0/8,localhost,127.0.0.0/8,::1,172.16.0.0/12,"
                "192.168.0.0/16,169.254.0.0/16,fe80::/10,.local");
            addRow("setup script and nothing else", script, ending) << QStringLiteral(
                "NoProxyFor=localhost,127.0.0.0/8,::1,10.0.0.0/8,172.16.0.0/12,192.168.0.0/16,"
                "169.254.0.0/16,fe80::/10,.local");
        }
    }
    void kdeUserSettingComesBack() {
        QFETCH(QVariant, own);
        QFETCH(QString, bypassed);
        QFETCH(int, ending);
        if (!kdeToolsInstalled())
            QSKIP("kwriteconfig5/kreadconfig5 are not installed (scripts/setup installs libkf5config-bin)");
        QTemporaryDir config;
        // The variable is never read; it keeps the KDE environment in place until the test returns
        // and is destroyed before config.
        const auto kde = useKdeIn(config);
        {
            QFile file(config.filePath(QStringLiteral("kioslaverc")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(own.toString().toUtf8());
        }
        const QStringList before = kioslaverc();
        {
            SystemProxyLinux proxy(savedPath());
            const SystemProxyState state = currentOf(proxy);
            QVERIFY(state.known);
            // Only ProxyType=1 means a fixed proxy that is on; the script setup with ProxyType=2
            // must be reported as known but not enabled.
            QCOMPARE(state.enabled, own.toString().contains(QStringLiteral("ProxyType=1")));
            if (state.enabled) {
                QCOMPARE(state.host, QStringLiteral("office-proxy.example"));
                QCOMPARE(state.port, quint16(3128));
            }
        }
        connectAndEnd(Ending(ending), [&] {
            QVERIFY(kioslaverc().contains(QStringLiteral("ProxyType=1")));
            // Comparing the filtered list with a one-element list also proves that the key appears
            // exactly once.
            QCOMPARE(kioslaverc().filter(QStringLiteral("NoProxyFor=")), QStringList{bypassed});
        });
        QCOMPARE(kioslaverc(), before);
        QVERIFY(!QFile::exists(savedPath()));
    }

    // KDE's setting is written one command at a time, and the process may end between two (a crash, the
    // end of the session). The setting such a write leaves, part the user's and part the client's, is
    // still the client's to give back: the next clear brings the user's own proxy back whole. Also the one
    // an older build's restore left, which wrote the addresses under a switch that was still on.
    void kdeWriteCutOffIsGivenBack_data() {
        QTest::addColumn<QString>("cut"); // set | restore | older restore
        QTest::addColumn<int>("commandsRun");
        // A KDE set writes both addresses, the bypass list and then the switch, so one to three
        // commands stop it before ProxyType is written.
        for (int run = 1; run <= 3; ++run)
            QTest::addRow("set cut after %d commands", run) << QStringLiteral("set") << run;
        for (int run = 1; run <= 4; ++run)
            QTest::addRow("restore cut after %d commands", run) << QStringLiteral("restore") << run;
        QTest::newRow("older build's restore cut after its first command")
            << QStringLiteral("older restore") << 1;
    }
    void kdeWriteCutOffIsGivenBack() {
        QFETCH(QString, cut);
        QFETCH(int, commandsRun);
        if (!kdeToolsInstalled())
            QSKIP("kwriteconfig5/kreadconfig5 are not installed (scripts/setup installs libkf5config-bin)");
        QTemporaryDir config;
        const auto kde = useKdeIn(config);
        const QString kioslavercPath = config.filePath(QStringLiteral("kioslaverc"));
        // The user's proxy is already switched on, so a cut set mixes the client's values into a
        // setting that is in use.
        const QByteArray own = "[Proxy Settings]\nNoProxyFor=.corp.example\nProxyType=1\n"
                               "httpProxy=http://office-proxy.example 3128\n";
        // Opening for writing truncates the file, so this replaces whatever the client wrote. The
        // lambda's end closes it, before the next tool reads it.
        auto writeOwn = [&] {
            QFile file(kioslavercPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(own);
        };
        writeOwn();
        const QStringList before = kioslaverc();
        {
            // A complete set comes first in every row, because it creates the saved copy that the
            // cut-off commands and the final clear work from.
            SystemProxyLinux proxy(savedPath());
            const PlatformResult on = runOp(proxy, true);
            QVERIFY2(on.ok, qPrintable(on.error));
        }
        const std::optional<QJsonObject> saved = SavedProxySetting(savedPath()).load();
        QVERIFY(saved.has_value());
        // The KDE part of the saved setting, the same object the backend builds its commands from.
        const QJsonObject users = saved->value(QStringLiteral("kde")).toObject();
        QList<CommandRunner::Command> commands;
        if (cut == QStringLiteral("set")) {
            // Puts the file back to the moment between saving and the first write, from which the
            // cut set is then replayed.
            writeOwn(); // as before the set; its copy is saved
            commands = KdeProxyBackend::setCommands(QStringLiteral("kwriteconfig5"),
                                                    QStringLiteral("127.0.0.1"), 10808, users);
        } else if (cut == QStringLiteral("restore")) {
            commands = *KdeProxyBackend::restoreCommands(QStringLiteral("kwriteconfig5"), users);
        } else {
            // After the full set only httpProxy goes back to the user's address, while httpsProxy
            // is still the client's and ProxyType is still 1.
            commands = {{QStringLiteral("kwriteconfig5"),
                         {QStringLiteral("--file"), QStringLiteral("kioslaverc"), QStringLiteral("--group"),
                          QStringLiteral("Proxy Settings"), QStringLiteral("--key"),
                          QStringLiteral("httpProxy"), users.value(QStringLiteral("httpProxy")).toString()}}};
        }
        // Runs the first commandsRun commands one after another and leaves out the rest, as if the
        // process had ended there.
        for (const CommandRunner::Command &command : commands.mid(0, commandsRun)) {
            QProcess process;
            process.start(command.program, command.arguments);
            QVERIFY(process.waitForFinished() && process.exitCode() == 0);
        }
        // Without a difference at this point the clear would have nothing to repair and the case
        // would prove nothing.
        QVERIFY(kioslaverc() != before);
        // Cut off anywhere, the client's own restore never leaves a proxy on with half of each address.
        if (cut == QStringLiteral("restore"))
            QVERIFY(!kioslaverc().contains(QStringLiteral("ProxyType=1")));

        // A new object, as after a restart. Each address here is the user's saved one or the
        // client's, so the clear must restore; in newerSettingSurvivesAClose() the address is
        // neither, and it must not.
        SystemProxyLinux next(savedPath());
        const PlatformResult off = runOp(next, false);
        QVERIFY2(off.ok, qPrintable(off.error));
        QCOMPARE(kioslaverc(), before);
        QVERIFY(!QFile::exists(savedPath()));
    }

    // A desktop without GNOME's settings. The schemas are looked up once per process, so this runs again
    // as a child with no schema directory.
    void withoutGnomeSchemas() {
        if (qEnvironmentVariableIsSet("NORVEL_CHILD_WITHOUT_SCHEMAS")) {
            SystemProxyLinux proxy(savedPath());
            // The child's stub directory is empty, so no KDE tool is found either and the second
            // operation has no setting left to write.
            qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("bin"))));
            const PlatformResult gnome = runOp(proxy, true);
            QVERIFY(!gnome.ok);
            QVERIFY2(gnome.error.contains(QStringLiteral("not installed")), qPrintable(gnome.error));
            // An unknown desktop tries both settings. With neither available the answer must be a
            // failure, not a success that did nothing.
            qputenv("XDG_CURRENT_DESKTOP", "XFCE");
            const PlatformResult unknown = runOp(proxy, false);
            QVERIFY(!unknown.ok);
            QVERIFY2(unknown.error.contains(QStringLiteral("no desktop proxy setting")),
                     qPrintable(unknown.error));
            return;
        }
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("empty")));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NORVEL_CHILD_WITHOUT_SCHEMAS"), QStringLiteral("1"));
        // GLib looks for compiled schemas below these data directories, and GSETTINGS_SCHEMA_DIR
        // would add one more place, so it is removed from the environment as well.
        env.insert(QStringLiteral("XDG_DATA_DIRS"), m_dir.filePath(QStringLiteral("empty")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("empty")));
        env.remove(QStringLiteral("GSETTINGS_SCHEMA_DIR"));
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("withoutGnomeSchemas")});
        QVERIFY(child.waitForFinished(30000));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAll().constData());
    }

    // The settings backend refusing the write (its directory gone) is a failure, and KDE is then not
    // written either. Last, since the backend notices the directory's return only later.
    void gnomeRefusalIsAFailure() {
        if (!inTestSession())
            QSKIP("run inside scripts/with-test-session");
        SystemProxyLinux proxy(savedPath());
        QVERIFY(runOp(proxy, false).ok); // the backend exists before its directory goes
        const QString settingsDir =
            QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                .filePath(QStringLiteral("glib-2.0/settings"));
        QVERIFY(QDir(settingsDir).removeRecursively());
        {
            // Removing the directory alone would not do, as the backend could simply create it
            // again; a plain file at that path blocks this.
            QFile blocker(settingsDir); // a file where the directory was: refused even for root
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        // The KDE tools are present and would succeed, so an empty list of writes at the end can
        // only come from stopping after GNOME's refusal.
        addStub(QStringLiteral("kwriteconfig6"), 0);
        addStub(QStringLiteral("kreadconfig6"), 0);
        addStub(QStringLiteral("dbus-send"), 0);
        qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("bin"))));
        qputenv("XDG_CURRENT_DESKTOP", "XFCE");
        const PlatformResult result = runOp(proxy, true);
        // The directory is put back before the first check, because a failing QVERIFY returns at
        // once and would leave the session without it.
        QFile::remove(settingsDir);
        QDir().mkpath(settingsDir);
        QVERIFY(!result.ok);
        QVERIFY2(result.error.startsWith(QStringLiteral("GNOME proxy setting failed: ")),
                 qPrintable(result.error));
        // Only writes are ruled out. The filter leaves room for reads that may have run to save
        // the user's values.
        QCOMPARE(recorded().filter(QStringLiteral("kwriteconfig6")), QStringList{});
    }
};

// Creates a QCoreApplication, which gives the helpers their event loop without needing a display.
// The moc file is included because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TstSystemProxyLinux)
#include "tst_systemproxylinux.moc"
