/*
 * Tests starting a core, noticing its end, killing cores by name and finding the executable. Small
 * shell scripts written to a temporary directory play the core or the kill command, and
 * ChildCoreProcesses is given their paths. Its answers come through callbacks on the event loop,
 * so each test stores them in locals and waits until they are filled. The killing tests also watch
 * when the answer comes, since it may be given only after the last core has gone. The last test
 * uses real processes and the in-process kill in place of a command.
 */
#include "platform/core/ChildCoreProcesses.h"
#include "platform/core/CoreExecutable.h"
#include "platform/core/CoreProcess.h"
#include "platform/core/ProcessKillLinux.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

// Starting a core and ending cores by name, with a shell script standing in for the core.
class TstCoreProcesses : public QObject {
    Q_OBJECT
private:
    // Shared by all tests of the class, so each script needs its own name unless its content is
    // the same.
    QTemporaryDir m_dir;

    // Writes an executable shell script and returns its path, or an empty path if the file cannot
    // be created. The file is closed before use, since buffered text might otherwise not be on
    // disk when the shell reads it.
    QString script(const QString &name, const QString &body) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write((QStringLiteral("#!/bin/sh\n") + body).toUtf8());
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    // What the caller sees from the moment the process exists.
    struct Watched {
        CoreProcesses::Started started;
        QByteArray output;
        // A list and not a flag, so that an end reported twice would show as two entries.
        QList<int> exits;
    };

    // Starts a core and waits for the answer. The signals are connected inside the callback,
    // before control returns to the event loop, so early output and an early end are not missed.
    static void startAndWait(CoreProcesses &cores, QObject *context, const QString &config, Watched &w) {
        bool answered = false;
        cores.start(config, context, [&](const CoreProcesses::Started &s) {
            answered = true;
            w.started = s;
            // Without a process only the error text is set, and there is nothing to connect.
            if (!s.process)
                return;
            QObject::connect(s.process, &CoreProcess::standardOutput, context,
                             [&w](const QByteArray &b) { w.output += b; });
            QObject::connect(s.process, &CoreProcess::exited, context, [&w](int code) { w.exits << code; });
        });
        // A failed check here leaves only this helper, so callers still test the process pointer
        // before they use it.
        QTRY_VERIFY(answered);
    }

private slots:
    void startPassesArgumentsAndOutput() {
        // Prints its three arguments to standard output and one line to standard error. The exec
        // puts sleep in the shell's place, so kill() ends the sleeping process itself and leaves
        // no child behind.
        const QString core = script(QStringLiteral("core-echo"),
                                    QStringLiteral("echo \"$1|$2|$3\"\necho oops >&2\nexec sleep 30\n"));
        // The second argument is the command killAll() runs. It is not called here, so a command
        // that does nothing will do.
        ChildCoreProcesses cores(core, {QStringLiteral("true"), {}});
        QObject context;
        // The space in the name shows that the path reaches the core as a single argument.
        const QString config = m_dir.filePath(QStringLiteral("a config.json"));
        Watched w;
        startAndWait(cores, &context, config, w);
        QVERIFY2(w.started.process, qPrintable(w.started.error));
        QVERIFY(w.started.process->processId() > 0);
        QVERIFY(w.started.process->isRunning());

        // The core is called as "run -config <path>". The exact match also shows that "oops" from
        // the error channel is not mixed into the output.
        QTRY_COMPARE(w.output, QByteArray("run|-config|") + config.toUtf8() + '\n');

        w.started.process->kill();
        QTRY_COMPARE(w.exits.size(), 1);
        QVERIFY(!w.started.process->isRunning());
        // The last error line can still be read after the end, and comes without its line break.
        QCOMPARE(w.started.process->lastErrorLine(), QStringLiteral("oops"));
    }

    void coreExitingOnItsOwnIsNoticed() {
        const QString core =
            script(QStringLiteral("core-dies"), QStringLiteral("echo 'bind: address in use' >&2\nexit 23\n"));
        ChildCoreProcesses cores(core, {QStringLiteral("true"), {}});
        QObject context;
        Watched w;
        // The configuration path is not checked by start(): the process is created and has to find
        // out for itself.
        startAndWait(cores, &context, QStringLiteral("/nonexistent.json"), w);
        QVERIFY(w.started.process);
        // Comparing the list checks the exit code and that the end was reported exactly once.
        QTRY_COMPARE(w.exits, QList<int>{23});
        QCOMPARE(w.started.process->lastErrorLine(), QStringLiteral("bind: address in use"));
    }

    void missingExecutableIsAnError() {
        // Nothing was written at this path, so the start has to fail with an error that names it.
        ChildCoreProcesses cores(m_dir.filePath(QStringLiteral("xray-core/xray")),
                                 {QStringLiteral("true"), {}});
        QObject context;
        Watched w;
        startAndWait(cores, &context, QStringLiteral("x.json"), w);
        QVERIFY(!w.started.process);
        QVERIFY2(w.started.error.contains(QStringLiteral("xray-core/xray")), qPrintable(w.started.error));
    }

    void killByName_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<bool>("started");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stderrText");
        QTest::newRow("ended") << QStringLiteral("exit 0\n") << false << true << 0 << QString();
        // A command that found nothing still counts as started. Its exit code and its text outside
        // ASCII arrive unchanged, line break included.
        QTest::newRow("nothing to end") << QStringLiteral("echo '没有找到进程' >&2\nexit 1\n") << false
                                        << true << 1 << QStringLiteral("没有找到进程\n");
        // No script is written for this row, so the body is unused. A command that never ran has
        // exit code -1.
        QTest::newRow("command missing") << QString() << true << false << -1 << QString();
    }

    void killByName() {
        QFETCH(QString, body);
        QFETCH(bool, missing);
        QFETCH(bool, started);
        QFETCH(int, exitCode);
        QFETCH(QString, stderrText);
        // The row's name becomes part of the file name with its spaces replaced: "nothing to end"
        // gives kill-nothing-to-end.
        const QString kill = missing
                                 ? m_dir.filePath(QStringLiteral("no-such-kill"))
                                 : script(QStringLiteral("kill-%1").arg(
                                              QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-')),
                                          body);
        ChildCoreProcesses cores(QStringLiteral("unused"), {kill, {QStringLiteral("xray")}});
        QObject context;
        // Stays empty until the callback has run, which tells "no answer yet" from a result with
        // default values.
        std::optional<CommandResult> result;
        cores.killAll(&context, [&](const CommandResult &r) { result = r; });
        QTRY_VERIFY(result.has_value());
        QCOMPARE(result->started, started);
        QCOMPARE(result->exitCode, exitCode);
        QCOMPARE(result->standardError, stderrText);
        if (!started)
            QVERIFY(!result->error.isEmpty());
    }

    // A kill command is answered only once no core is left, so that the next core finds the port free,
    // whatever its exit code (taskkill fails when it could end only some); a core that outlives the limit
    // is a failure. The command's error output goes through the system's decoder (the OEM code page on
    // Windows).
    void killCommandWaitsForTheCoresToGo_data() {
        QTest::addColumn<int>("leftFor"); // how many looks still see a core
        QTest::addColumn<int>("commandExit");
        QTest::addColumn<bool>("succeeded");
        QTest::newRow("gone at once") << 0 << 0 << true;
        QTest::newRow("gone after a few looks") << 5 << 0 << true;
        // A failed command must not cut the wait short, and the cores' going does not turn the
        // failure into success.
        QTest::newRow("command failed, gone after a few looks") << 5 << 1 << false;
        QTest::newRow("never gone") << -1 << 0 << false;
    }
    void killCommandWaitsForTheCoresToGo() {
        QFETCH(int, leftFor);
        QFETCH(int, commandExit);
        QFETCH(bool, succeeded);
        const bool neverGone = leftFor < 0;
        // Octal 351 is the single byte 0xE9, which is "é" in Latin-1 and not valid UTF-8 alone.
        // The expected text can thus come only from the decoder set below.
        CommandRunner::Command kill{script(QStringLiteral("settle-kill-%1").arg(commandExit),
                                           QStringLiteral("printf '\\351' >&2\nexit %1\n").arg(commandExit)),
                                    {}};
        kill.decodeOutput = [](const QByteArray &bytes) { return QString::fromLatin1(bytes); };
        // Held by pointer because the lambda below captures by value; its copies and this test
        // then count on the same number.
        auto looks = std::make_shared<int>(0);
        ChildCoreProcesses cores(QStringLiteral("unused"), kill, ChildCoreProcesses::AnyLeft([=] {
                                     // With leftFor 5 the first five looks compare 0 to 4 and
                                     // still see a core; the sixth compares 5 and sees none,
                                     // leaving the counter at 6. In the "never gone" row the left
                                     // side decides and the counter stays 0.
                                     return neverGone || (*looks)++ < leftFor;
                                 }));
        QObject context;
        std::optional<CommandResult> result;
        int looksWhenAnswered = -1;
        cores.killAll(&context, [&](const CommandResult &r) {
            result = r;
            // Taken at the moment of the answer, so looks made afterwards could not hide an answer
            // given too early.
            looksWhenAnswered = *looks;
        });
        // The "never gone" row is answered only when the class gives up waiting, so this wait has
        // to be the longer one.
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 5000);
        QCOMPARE(result->succeeded(), succeeded);
        QVERIFY(result->standardError.startsWith(QStringLiteral("é")));
        // One look more than those that saw a core: the answer comes after the first clear look.
        // If cores remain, the reason is added after the command's own text, which is why only the
        // start was compared above.
        if (!neverGone)
            QCOMPARE(looksWhenAnswered, leftFor + 1);
        else
            QVERIFY(result->standardError.contains(QStringLiteral("still running")));
    }

    // The core is looked for beside the program first and then under the working directory, so that a
    // shortcut starting the client elsewhere still connects.
    void coreExecutableIsFound_data() {
        QTest::addColumn<bool>("inWorking");
        QTest::addColumn<bool>("besideProgram");
        QTest::addColumn<QString>("expected");
        QTest::newRow("working directory") << true << false << QStringLiteral("working");
        QTest::newRow("beside the program") << false << true << QStringLiteral("program");
        // A core in the folder the client was started from (a Downloads folder) must not win.
        QTest::newRow("both: beside the program first") << true << true << QStringLiteral("program");
        // Even when nothing is found a path is returned, so that the failed start can name where
        // the core was expected.
        QTest::newRow("neither: the usual place is named") << false << false << QStringLiteral("program");
    }
    void coreExecutableIsFound() {
        QFETCH(bool, inWorking);
        QFETCH(bool, besideProgram);
        QFETCH(QString, expected);
        QTemporaryDir base;
        const QDir root(base.path());
        // Both folders get their xray-core directory in every row and only the file differs, so
        // the choice depends on the file and not on the folder.
        for (const auto &[folder, present] : {std::pair{QStringLiteral("working"), inWorking},
                                              std::pair{QStringLiteral("program"), besideProgram}}) {
            QVERIFY(root.mkpath(folder + QStringLiteral("/xray-core")));
            // An empty file without execute permission is enough, because locate() only looks and
            // runs nothing.
            if (present)
                QVERIFY(QFile(root.filePath(folder + QStringLiteral("/xray-core/xray")))
                            .open(QIODevice::WriteOnly));
        }
        // A folder of that name is no core.
        QVERIFY(root.mkpath(QStringLiteral("program/xray-core/xray.d")));
        QCOMPARE(CoreExecutable::locate(QStringLiteral("xray"), root.filePath(QStringLiteral("working")),
                                        root.filePath(QStringLiteral("program"))),
                 root.filePath(expected + QStringLiteral("/xray-core/xray")));
        QCOMPARE(CoreExecutable::locate(QStringLiteral("xray.d"), root.filePath(QStringLiteral("working")),
                                        root.filePath(QStringLiteral("program"))),
                 root.filePath(QStringLiteral("program/xray-core/xray.d")));
    }

    // Neither beside this program nor in the test's working directory: the place beside the program is named.
    void defaultCommandsOfThisSystem() {
        // The working directory belongs to the whole process. It is put back before the
        // comparison, since a failed check returns at once and would leave the later tests in the
        // wrong place.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        const auto cores = CoreProcesses::create();
        QDir::setCurrent(before);
        QCOMPARE(
            cores->executablePath(),
            QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("xray-core/xray")));
    }
    // Cores end by their exact name, in-process. A name of this run stands in for "xray", so that cores
    // of anything else running on the machine are left alone.
    void killInProcessByExactName() {
        // Process 1234567 gives "nvk34567". At most eight characters, or nine with the extra one
        // below, stay within the 15 to which Linux cuts a process's short name.
        const QByteArray name = "nvk" + QByteArray::number(QCoreApplication::applicationPid() % 100000);
        std::vector<std::unique_ptr<QProcess>> sleepers;
        // The exact name, the name with something after it and the name with something before it:
        // matching by prefix, suffix or substring would end one of the last two as well. Copies of
        // sleep are used because a process is named after the file it was started from.
        for (const QByteArray &n : {name, name + '2', 'x' + name}) {
            const QString copy = m_dir.filePath(QString::fromLatin1(n));
            QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), copy));
            auto p = std::make_unique<QProcess>();
            p->start(copy, {QStringLiteral("30")});
            QVERIFY(p->waitForStarted());
            sleepers.push_back(std::move(p));
        }
        ChildCoreProcesses cores(QStringLiteral("unused"), ChildCoreProcesses::KillInProcess([name] {
                                     return killProcessesNamed(name);
                                 }),
                                 ChildCoreProcesses::AnyLeft([name] { return anyProcessNamed(name); }));
        QObject context;
        std::optional<CommandResult> result;
        bool goneWhenAnswered = false;
        cores.killAll(&context, [&](const CommandResult &r) {
            result = r;
            // Looked up inside the callback, because a process that ended between the answer and a
            // later check would hide an answer given too early.
            goneWhenAnswered = !anyProcessNamed(name);
        });
        QVERIFY(!result); // answered on a later turn, like a command
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->succeeded());
        // The next core must find the port free: the answer waits until the killed core has ended.
        QVERIFY(goneWhenAnswered);
        // QProcess learns of the end through the event loop, so its state may lag behind.
        // CrashExit is how it reports a process ended by a signal.
        QTRY_COMPARE(sleepers[0]->state(), QProcess::NotRunning);
        QCOMPARE(sleepers[0]->exitStatus(), QProcess::CrashExit);
        QCOMPARE(sleepers[1]->state(), QProcess::Running);
        QCOMPARE(sleepers[2]->state(), QProcess::Running);

        // A second call finds nobody of that name. It still counts as started and gives exit code
        // 1, like a kill command with nothing to end, but without error text.
        const CommandResult none = killProcessesNamed(name);
        QVERIFY(none.started);
        QCOMPARE(none.exitCode, 1);
        QCOMPARE(none.standardError, QString());
        // Ends the two that had to survive, so they do not sleep out their 30 seconds; for the one
        // already gone this does nothing.
        for (auto &p : sleepers) {
            p->kill();
            p->waitForFinished();
        }
    }
};

QTEST_GUILESS_MAIN(TstCoreProcesses)
#include "tst_coreprocesses.moc"
