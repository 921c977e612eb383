#include "platform/proxy/ProxySettingWatchLinux.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Changes made by other programs, with their own tools, reach the watch through the system's notification.
class TstProxySettingWatch : public QObject {
    Q_OBJECT
private:
    static bool run(const QString &program, const QStringList &arguments) {
        QProcess p;
        p.start(program, arguments);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    static bool gsettingsSet(const QString &mode) {
        return run(
            QStringLiteral("gsettings"),
            {QStringLiteral("set"), QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode"), mode});
    }

private slots:
    void gnomeChangeIsTold() {
        if (qgetenv("GSETTINGS_BACKEND") != "keyfile")
            QSKIP("run inside scripts/with-test-session, which keeps the desktop proxy setting private");
        QTemporaryDir dir;
        ProxySettingWatchLinux watch(dir.filePath(QStringLiteral("kioslaverc")));
        QSignalSpy changed(&watch, &ProxySettingWatch::changed);
        QVERIFY(gsettingsSet(QStringLiteral("none")));
        watch.start();
        QVERIFY(gsettingsSet(QStringLiteral("manual")));
        QTRY_VERIFY(changed.size() >= 1);

        watch.stop();
        changed.clear();
        QVERIFY(gsettingsSet(QStringLiteral("none")));
        QTest::qWait(300);
        QCOMPARE(changed.size(), 0);
    }

    // kwriteconfig replaces the file; the watch follows the new one, and sees the file's first arrival.
    void kdeFileChangeIsTold() {
        QString kwriteconfig;
        for (const QString &name : {QStringLiteral("kwriteconfig6"), QStringLiteral("kwriteconfig5")}) {
            if (!QStandardPaths::findExecutable(name).isEmpty()) {
                kwriteconfig = name;
                break;
            }
        }
        if (kwriteconfig.isEmpty())
            QSKIP("kwriteconfig is not installed");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("kioslaverc"));
        ProxySettingWatchLinux watch(file);
        QSignalSpy changed(&watch, &ProxySettingWatch::changed);
        watch.start();
        auto write = [&](const QString &type) {
            return run(kwriteconfig, {QStringLiteral("--file"), file, QStringLiteral("--group"),
                                      QStringLiteral("Proxy Settings"), QStringLiteral("--key"),
                                      QStringLiteral("ProxyType"), type});
        };
        QVERIFY(write(QStringLiteral("1")));
        QTRY_VERIFY(changed.size() >= 1);
        for (const QString &type : {QStringLiteral("0"), QStringLiteral("1")}) {
            changed.clear();
            QVERIFY(write(type));
            QTRY_VERIFY(changed.size() >= 1);
        }
        // Another file in the folder is not the setting.
        changed.clear();
        QFile other(dir.filePath(QStringLiteral("kdeglobals")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        QTest::qWait(200);
        QCOMPARE(changed.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TstProxySettingWatch)
#include "tst_proxysettingwatch.moc"
