/*
 * Tests how the core's configuration file is written and removed, using real files in a temporary
 * directory made for each test. CoreConfigFileLinux gets a "norvel" directory below it, which it
 * creates itself unless the test has put something there first. The checks then go round the class
 * and look at the disk: bytes, permission bits, links, and what happened to a file a link pointed
 * to. Failures must come back in the PlatformResult with a text and leave the old content in
 * place.
 */
#include "platform/core/CoreConfigFileLinux.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// The core's configuration file: byte-exact, replaced whole, readable by its owner only, and never written
// through a link.
class TstCoreConfigFile : public QObject {
    Q_OBJECT
private:
    // The marker keeps a file that cannot be opened apart from an empty one, which the "empty" row
    // expects.
    static QByteArray read(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    // Uses lstat, so a link is reported itself and not its target. Only the nine permission bits
    // are kept; -1 means nothing is there and equals no real mode.
    static int mode(const QString &path) {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    }

private slots:
    void writesExactBytesReplacingLongerFile_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("bytes");
        // 5000 bytes are replaced by 47, so a write that did not shorten the file would leave a
        // tail of x behind.
        QTest::newRow("json over a longer file")
            << QByteArray(5000, 'x') << QByteArray(R"({"inbounds":[{"port":10808,"protocol":"http"}]})");
        // The line end, the tab and the characters outside ASCII would show any newline
        // translation or change of encoding.
        QTest::newRow("text that is not json") << QByteArray() << QByteArray("不是 JSON\r\n\tline 2");
        QTest::newRow("empty") << QByteArray("old") << QByteArray();
    }
    void writesExactBytesReplacingLongerFile() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, bytes);
        QTemporaryDir base;
        CoreConfigFileLinux file(base.filePath(QStringLiteral("norvel")));
        QCOMPARE(file.path(), base.filePath(QStringLiteral("norvel/system_proxy.json")));
        // A row without earlier bytes makes the tested write the first one, when neither the
        // directory nor the file exists.
        if (!before.isEmpty())
            QVERIFY(file.write(before).ok);
        const PlatformResult result = file.write(bytes);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(read(file.path()), bytes);
        QCOMPARE(mode(file.path()), 0600);
        QCOMPARE(mode(base.filePath(QStringLiteral("norvel"))), 0700);
    }

    void linkAtTheFileIsReplacedNotFollowed() {
        QTemporaryDir base;
        CoreConfigFileLinux file(base.filePath(QStringLiteral("norvel")));
        QVERIFY(file.write("first").ok);
        const QString victim = base.filePath(QStringLiteral("victim"));
        QFile v(victim);
        QVERIFY(v.open(QIODevice::WriteOnly));
        v.write("keep me");
        v.close();
        // QFile::link does not replace an existing name, so the written file has to make room for
        // the link.
        QVERIFY(QFile::remove(file.path()));
        QVERIFY(QFile::link(victim, file.path()));

        QVERIFY(file.write("config").ok);
        // Both sides count: the target keeps its bytes, and the name now holds a regular file with
        // the new ones.
        QCOMPARE(read(victim), QByteArray("keep me"));
        QCOMPARE(read(file.path()), QByteArray("config"));
        QVERIFY(!QFileInfo(file.path()).isSymLink());
    }

    // The file holds the line's credentials: removing it leaves nothing, and a link at its name goes
    // without touching what it points to.
    void removeLeavesNothing_data() {
        QTest::addColumn<QString>("at"); // what is at the file's name: file | link | nothing
        QTest::newRow("the written file") << QStringLiteral("file");
        QTest::newRow("a planted link") << QStringLiteral("link");
        QTest::newRow("nothing") << QStringLiteral("nothing");
    }
    void removeLeavesNothing() {
        QFETCH(QString, at);
        QTemporaryDir base;
        CoreConfigFileLinux file(base.filePath(QStringLiteral("norvel")));
        QVERIFY(file.write("secret").ok);
        const QString victim = base.filePath(QStringLiteral("victim"));
        QFile v(victim);
        QVERIFY(v.open(QIODevice::WriteOnly));
        v.write("keep me");
        v.close();
        if (at != QLatin1String("file"))
            QVERIFY(QFile::remove(file.path()));
        if (at == QLatin1String("link"))
            QVERIFY(QFile::link(victim, file.path()));

        // Has to succeed in all three rows, so removing a file that is already gone is no error.
        const PlatformResult result = file.remove();
        QVERIFY2(result.ok, qPrintable(result.error));
        // exists() follows links and answers false for one whose target is missing, so the link
        // itself is asked for as well.
        QVERIFY(!QFileInfo::exists(file.path()) && !QFileInfo(file.path()).isSymLink());
        QCOMPARE(read(victim), QByteArray("keep me"));
    }

    void linkedDirectoryIsRefused() {
        QTemporaryDir base;
        QVERIFY(QDir(base.path()).mkdir(QStringLiteral("elsewhere")));
        QVERIFY(
            QFile::link(base.filePath(QStringLiteral("elsewhere")), base.filePath(QStringLiteral("norvel"))));
        CoreConfigFileLinux file(base.filePath(QStringLiteral("norvel")));
        const PlatformResult result = file.write("config");
        QVERIFY(!result.ok);
        QVERIFY(result.error.contains(QStringLiteral("refused")));
        // Refusing is not enough: nothing may have been written through the link before the error.
        QVERIFY(!QFile::exists(base.filePath(QStringLiteral("elsewhere/system_proxy.json"))));
    }

    void looseDirectoryIsTightened() {
        QTemporaryDir base;
        const QString dir = base.filePath(QStringLiteral("norvel"));
        QVERIFY(QDir(base.path()).mkdir(QStringLiteral("norvel")));
        // Set by chmod because the mode mkdir gives depends on the umask of the run.
        QVERIFY(::chmod(QFile::encodeName(dir).constData(), 0777) == 0);
        CoreConfigFileLinux file(dir);
        QVERIFY(file.write("config").ok);
        QCOMPARE(mode(dir), 0700);
    }

    void unwritableDirectoryIsAnError() {
        // Root is not held back by permission bits, so the write below would succeed.
        if (::geteuid() == 0)
            QSKIP("root writes anywhere");
        QTemporaryDir base;
        const QString dir = base.filePath(QStringLiteral("norvel"));
        QVERIFY(QDir(base.path()).mkdir(QStringLiteral("norvel")));
        CoreConfigFileLinux file(dir);
        QVERIFY(file.write("old").ok);
        // With 0500 the owner may enter the directory but not add or replace names in it. The
        // write has to fail here and not widen the mode, although it narrows 0777 to 0700.
        QVERIFY(::chmod(QFile::encodeName(dir).constData(), 0500) == 0);
        // The mode is put back right after this call and before the checks, because a failed check
        // returns at once and the temporary directory could then not be cleared.
        const PlatformResult result = file.write("new");
        ::chmod(QFile::encodeName(dir).constData(), 0700);
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        // A failed replacement leaves the previous configuration whole.
        QCOMPARE(read(file.path()), QByteArray("old"));
    }

    void defaultDirectoryIsPerUser() {
        const QString dir = CoreConfigFileLinux::defaultDirectory();
        QVERIFY(!dir.isEmpty());
        QVERIFY(dir.startsWith(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)));
    }
};

QTEST_GUILESS_MAIN(TstCoreConfigFile)
#include "tst_coreconfigfile.moc"
