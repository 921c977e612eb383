#include "platform/launch/LaunchAtLogin.h"

#include <QtTest>

#ifdef Q_OS_WIN
#include "platform/launch/LaunchAtLoginWindows.h"
#include "platform/launch/win32/RunValue.h"

#include <QDir>

#include <windows.h>

#include <shellapi.h>
#else
#include "platform/launch/LaunchAtLoginLinux.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#endif

using namespace Qt::StringLiterals;

// The client's logon entry as the system keeps it: the real per-user Run value under Wine, the real XDG
// autostart entry (in a folder of the test's own) on Linux, with a client path that a careless entry would
// split, expand or cut. Under Wine, what Explorer itself does with the value at a real logon (and Task
// Manager's start-up list, whose mark is written here by hand) cannot be shown.
class TstLaunchAtLogin : public QObject {
    Q_OBJECT
private:
#ifdef Q_OS_WIN
    const QString m_folder = QDir::toNativeSeparators(QDir::tempPath() + u"/Nor vel 张三 a=b 100% (x86)"_s);
    QString clientPath(const QString &name = u"norvel.exe"_s) const {
        return m_folder + u'\\' + name;
    }
    std::unique_ptr<LaunchAtLogin> entryFor(const QString &client) const {
        return std::make_unique<LaunchAtLoginWindows>(client);
    }
    // The words the system starts, as Windows splits the command line.
    QStringList started() const {
        std::wstring data;
        if (!RunValue::read(RunValue::kValueName, data))
            return {};
        int count = 0;
        wchar_t **words = CommandLineToArgvW(data.c_str(), &count);
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << QString::fromWCharArray(words[i]);
        LocalFree(words);
        return out;
    }
    bool entryThere() const {
        std::wstring data;
        return RunValue::read(RunValue::kValueName, data);
    }
    void removeElsewhere() const {
        QVERIFY(RegDeleteKeyValueW(HKEY_CURRENT_USER, RunValue::kRunKey, RunValue::kValueName) ==
                ERROR_SUCCESS);
    }
    // As Task Manager's start-up list switches a value off.
    void switchOffElsewhere() const {
        const BYTE off[12] = {0x03};
        QVERIFY(RegSetKeyValueW(HKEY_CURRENT_USER, RunValue::kApprovedKey, RunValue::kValueName, REG_BINARY,
                                off, sizeof(off)) == ERROR_SUCCESS);
    }
#else
    QTemporaryDir m_dir;
    QString m_folder = m_dir.filePath(u"Nor vel 张三 \"q\" a=b $HOME `id` \\ 100% %f"_s);
    QString autostartFolder() const {
        return m_dir.filePath(u"config/autostart"_s);
    }
    QString clientPath(const QString &name = u"norvel"_s) const {
        return m_folder + u'/' + name;
    }
    std::unique_ptr<LaunchAtLogin> entryFor(const QString &client) const {
        return std::make_unique<LaunchAtLoginLinux>(autostartFolder(), client);
    }
    QString entryPath() const {
        return autostartFolder() + u'/' + LaunchAtLoginLinux::kFileName;
    }
    // The desktop's own launcher runs the entry; the stand-in client there writes what it was started as.
    QStringList started() const {
        const QString log = m_dir.filePath(u"started.txt"_s);
        QFile::remove(log);
        QProcess gio;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"NORVEL_STARTED_LOG"_s, log);
        gio.setProcessEnvironment(env);
        gio.start(u"gio"_s, {u"launch"_s, entryPath()});
        if (!gio.waitForFinished(10000) || gio.exitCode() != 0)
            return {u"gio launch failed: "_s + QString::fromUtf8(gio.readAllStandardError())};
        QFile file(log);
        if (!QTest::qWaitFor([&] { return file.exists(); }, 10000) || !file.open(QIODevice::ReadOnly))
            return {u"the entry started nothing"_s};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    bool entryThere() const {
        return QFile::exists(entryPath());
    }
    void removeElsewhere() const {
        QVERIFY(QFile::remove(entryPath()));
    }
    // As GNOME's list of start-up programs switches an entry off.
    void switchOffElsewhere() const {
        QFile file(entryPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray content = file.readAll();
        file.close();
        content.replace("X-GNOME-Autostart-enabled=true", "X-GNOME-Autostart-enabled=false");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
#endif

private slots:
    void initTestCase() {
#ifndef Q_OS_WIN
        if (QStandardPaths::findExecutable(u"gio"_s).isEmpty())
            QSKIP("gio is not installed (scripts/setup installs libglib2.0-bin)");
#endif
        QVERIFY(QDir().mkpath(m_folder));
        // The stand-in client: says with which words it was started.
        QFile standIn(clientPath());
        QVERIFY(standIn.open(QIODevice::WriteOnly));
        // Written whole or not at all: the test reads it as soon as it is there.
        standIn.write("#!/bin/sh\nfor w in \"$0\" \"$@\"; do printf '%s\\n' \"$w\"; done > "
                      "\"$NORVEL_STARTED_LOG.part\"\n"
                      "mv \"$NORVEL_STARTED_LOG.part\" \"$NORVEL_STARTED_LOG\"\n");
        standIn.close();
        QVERIFY(
            standIn.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    void cleanup() {
        QVERIFY(entryFor(clientPath())->disable().ok);
    }

    // On: the system starts exactly this client with the start-up option. Off: nothing is left.
    void switchedOnAndOff() {
        const auto entry = entryFor(clientPath());
        QVERIFY(!entry->isEnabled());
        const PlatformResult on = entry->enable();
        QVERIFY2(on.ok, qPrintable(on.error));
        QVERIFY(entry->isEnabled());
        QCOMPARE(started(), (QStringList{clientPath(), u"--autostart"_s}));
        // Written again, it is still one entry.
        QVERIFY(entry->enable().ok);
        QCOMPARE(started(), (QStringList{clientPath(), u"--autostart"_s}));

        const PlatformResult off = entry->disable();
        QVERIFY2(off.ok, qPrintable(off.error));
        QVERIFY(!entry->isEnabled());
        QVERIFY(!entryThere());
        // Switching off what is not there is no failure.
        QVERIFY(entry->disable().ok);
    }

    // The switch shows what the system will do: an entry another program removed, or one the desktop's
    // start-up list switched off, is off; switching it on again makes it run.
    void changedElsewhere_data() {
        QTest::addColumn<bool>("remove");
        QTest::newRow("removed") << true;
        QTest::newRow("switched off in the start-up list") << false;
    }
    void changedElsewhere() {
        QFETCH(bool, remove);
        const auto entry = entryFor(clientPath());
        QVERIFY(entry->enable().ok);
        if (remove)
            removeElsewhere();
        else
            switchOffElsewhere();
        QVERIFY(!entry->isEnabled());
        // A start leaves a switched-off entry as the user set it.
        QVERIFY(entry->followClient().ok);
        QVERIFY(!entry->isEnabled());
        QVERIFY(entry->enable().ok);
        QVERIFY(entry->isEnabled());
        QCOMPARE(started(), (QStringList{clientPath(), u"--autostart"_s}));
    }

    // A client started from another place writes the entry again for itself; without an entry a start
    // makes none.
    void followsAMovedClient() {
        const QString moved = clientPath(
#ifdef Q_OS_WIN
            u"moved.exe"_s
#else
            u"moved"_s
#endif
        );
        QVERIFY(QFile::copy(clientPath(), moved));
        QVERIFY(entryFor(clientPath())->enable().ok);
        const auto fromHere = entryFor(moved);
        QVERIFY(fromHere->followClient().ok);
        QVERIFY(fromHere->isEnabled());
        QCOMPARE(started(), (QStringList{moved, u"--autostart"_s}));

        QVERIFY(fromHere->disable().ok);
        QVERIFY(fromHere->followClient().ok);
        QVERIFY(!fromHere->isEnabled());
        QVERIFY(QFile::remove(moved));
    }
};

QTEST_MAIN(TstLaunchAtLogin)
#include "tst_launchatlogin.moc"
