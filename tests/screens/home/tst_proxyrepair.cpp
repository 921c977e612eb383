#include "ui/screens/home/ProxyRepair.h"

#include "HomeChecksFixture.h"
#include "platform/repair/StartupRepairFile.h"
#include "ui/kit/Motion.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
const QByteArray kScript =
    "reg add \"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\" "
    "/v ProxyEnable /t REG_DWORD /d 0 /f";

QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}
} // namespace

// The repair offer with a real script file in a temporary Startup folder, and the clearing of a stale
// system proxy with the proxy fake.
class TstProxyRepair : public QObject {
    Q_OBJECT
private:
    struct RepairFixture : HomeChecksFixture {
        QString folder;
        QString script;
        explicit RepairFixture(const QString &folderName = u"Startup"_s) {
            folder = dir.filePath(folderName);
            script = folder + u"/开机自动清除IE代理.bat"_s;
            platform.startupRepair = std::make_unique<StartupRepairFile>(folder, script, kScript);
            show();
        }
    };

private slots:
    void initTestCase() { Motion::setTimeScale(0); }
    void cleanup() { ProxyRepair::setLocalPortForTests(0); }

    // The script this build writes is left as it is; one of an earlier build or another install folder
    // (which may switch the user's own proxy off at every logon) is replaced without asking again.
    void presentScriptIsThisBuilds_data() {
        QTest::addColumn<QByteArray>("found");
        QTest::newRow("this build's") << kScript;
        QTest::newRow("an earlier build's")
            << QByteArray("reg add \"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet "
                          "Settings\" /v ProxyEnable /t REG_DWORD /d 0 /f\r\n");
        QTest::newRow("another install folder's")
            << QByteArray("@echo off\r\nif not exist \"D:\\Old\\norvel.exe\" goto fallback\r\n");
        QTest::newRow("this build's and more") << kScript + "\r\necho more";
        QTest::newRow("empty") << QByteArray();
    }
    void presentScriptIsThisBuilds() {
        QFETCH(QByteArray, found);
        RepairFixture f;
        QVERIFY(QDir().mkpath(f.folder));
        QFile file(f.script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(found);
        file.close();
        ProxyRepair::rmIEProxy(f.home, f.platform);
        QVERIFY(!f.openDialog());
        QVERIFY(f.toasts().isEmpty());
        QCOMPARE(readFile(f.script), kScript);
        QStringList expected{u"开启自启动位置："_s + f.folder};
        if (found != kScript)
            expected << u"已替换旧的开机修复脚本："_s + f.script;
        QCOMPARE(f.log.lines, expected);
    }

    // An old script that cannot be replaced (security software guards the folder) is offered as a
    // missing one is, so that the user can try again.
    void oldScriptThatCannotBeReplacedIsOffered() {
        HomeChecksFixture f;
        auto *repair = static_cast<FakeStartupRepair *>(f.platform.startupRepair.get());
        repair->present = true;
        repair->outdated = true;
        repair->writeResult = PlatformResult::failure(u"refused"_s);
        f.show();
        ProxyRepair::rmIEProxy(f.home, f.platform);
        QPointer<MessageDialog> dialog = f.openDialog();
        QVERIFY(dialog);
        QCOMPARE(repair->writeCount, 1);
        QVERIFY(f.log.anyContains(u"❌ 错误: refused"_s));
        repair->writeResult = PlatformResult::success();
        dialog->confirmButton()->click();
        QTRY_VERIFY(dialog.isNull());
        QVERIFY(repair->isCurrent());
        QCOMPARE(f.toasts(), QStringList{u"success:IE代理配置成功！"_s});
    }

    void configureWritesTheScript() {
        RepairFixture f;
        QVERIFY(QDir().mkpath(f.folder));
        ProxyRepair::rmIEProxy(f.home, f.platform);
        QPointer<MessageDialog> dialog = f.openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>(u"dialogTitle"_s)->text(), u"IE代理配置"_s);
        QCOMPARE(dialog->findChild<QLabel *>(u"dialogMessage"_s)->text(),
                 u"关机强制中断了代理后，系统可能无法正常上网，手动关闭代理，或者配置自动处理IE代理。"_s);
        QCOMPARE(dialog->findChild<QLabel *>(u"dialogWarning"_s)->text(), u"建议关闭杀毒软件后进行设置"_s);
        QVERIFY(!dialog->findChild<QLabel *>(u"dialogIcon"_s)->pixmap().isNull());
        QCOMPARE(dialog->cancelButton()->text(), u"取消"_s);
        QCOMPARE(dialog->confirmButton()->text(), u"配置"_s);
        dialog->confirmButton()->click();
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(readFile(f.script), kScript);
        QCOMPARE(f.toasts(), QStringList{u"success:IE代理配置成功！"_s});
    }

    void cancelWritesNothing() {
        RepairFixture f;
        ProxyRepair::rmIEProxy(f.home, f.platform);
        QPointer<MessageDialog> dialog = f.openDialog();
        QVERIFY(dialog);
        dialog->cancelButton()->click();
        QTRY_VERIFY(dialog.isNull());
        QVERIFY(!QFile::exists(f.script));
        QVERIFY(f.toasts().isEmpty());
        // Offered again by the next home screen.
        ProxyRepair::rmIEProxy(f.home, f.platform);
        QVERIFY(f.openDialog());
    }

    // A refused write keeps the dialog open without a toast; once the folder is writable "配置" works.
    void unwritableFolderKeepsTheDialog() {
        RepairFixture f(u"blocked/Startup"_s);
        QFile blocker(f.dir.filePath(u"blocked"_s)); // a file where the folder's parent should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ProxyRepair::rmIEProxy(f.home, f.platform);
        QPointer<MessageDialog> dialog = f.openDialog();
        QVERIFY(dialog);
        dialog->confirmButton()->click();
        QTest::qWait(50);
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(f.toasts().isEmpty());
        QVERIFY(f.log.anyContains(u"❌ 错误: "_s));

        QVERIFY(QFile::remove(blocker.fileName()));
        QVERIFY(QDir().mkpath(f.folder));
        dialog->confirmButton()->click();
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(readFile(f.script), kScript);
        QCOMPARE(f.toasts(), QStringList{u"success:IE代理配置成功！"_s});
    }

    void staleProxy_data() {
        // ours | elsewhere | otherPort | off | unreadable | entry; moved: ours on the port the client moved
        // to; leftBehind: 10808 after the client moved away from it (another program's now).
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("listening");
        QTest::addColumn<bool>("clearFails");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<QStringList>("toasts");

        const QStringList none;
        const QStringList done{u"info:检测到失效的系统代理，已自动清除"_s};
        QTest::newRow("dead local port") << u"ours"_s << false << false << false << true << done;
        // The LAN is the user's own; a dial-up entry still points at the dead port.
        QTest::newRow("dial-up entry on the dead port")
            << u"entry"_s << false << false << false << true << done;
        QTest::newRow("live listener") << u"ours"_s << true << false << false << false << none;
        QTest::newRow("points elsewhere") << u"elsewhere"_s << false << false << false << false << none;
        QTest::newRow("other local port") << u"otherPort"_s << false << false << false << false << none;
        QTest::newRow("switched off") << u"off"_s << false << false << false << false << none;
        QTest::newRow("unreadable") << u"unreadable"_s << false << false << false << false << none;
        QTest::newRow("clear fails") << u"ours"_s << false << true << false << false
                                     << QStringList{u"error:清除系统代理失败，请手动关闭系统代理"_s};
        QTest::newRow("connected") << u"ours"_s << false << false << true << false << none;
        QTest::newRow("dead moved port") << u"moved"_s << false << false << false << true << done;
        QTest::newRow("10808 after the move") << u"leftBehind"_s << false << false << false << false << none;
    }
    void staleProxy() {
        QFETCH(QString, setting);
        QFETCH(bool, listening);
        QFETCH(bool, clearFails);
        QFETCH(bool, connected);
        QFETCH(bool, cleared);
        QFETCH(QStringList, toasts);

        HomeChecksFixture f;
        f.show();
        ProxyRepair::setLocalPortForTests(f.port);
        if (connected) {
            QVERIFY(f.connect());
            f.corePort.close(); // the core stopped accepting, but this screen is connected
        }
        f.feedback.events.clear();
        f.proxy->calls.clear();
        f.proxy->enabled = setting != u"off"_s;
        f.proxy->setHost =
            setting == u"elsewhere"_s || setting == u"entry"_s ? u"10.0.0.8"_s : u"127.0.0.1"_s;
        f.proxy->setPort = setting == u"otherPort"_s ? quint16(f.port + 1) : f.port;
        if (setting == u"moved"_s || setting == u"leftBehind"_s) {
            // What the client's own port is comes from the proxy setting's record, as after a restart.
            ProxyRepair::setLocalPortForTests(0);
            f.proxy->portInUse = f.port;
            if (setting == u"leftBehind"_s)
                f.proxy->setPort = 10808;
        }
        f.proxy->unreadable = setting == u"unreadable"_s;
        if (setting == u"entry"_s)
            f.proxy->otherPlaces = {SystemProxyState{true, true, false, u"127.0.0.1"_s, f.port}};
        if (listening)
            QVERIFY(f.corePort.listen(QHostAddress::LocalHost, f.port));
        if (clearFails)
            f.proxy->clearResult = PlatformResult::failure(u"refused"_s);

        ProxyRepair::clearStaleProxy(f.home, f.platform, *f.state);
        QTest::qWait(200);
        const bool clearAsked = f.proxy->calls.contains(u"clear"_s);
        QCOMPARE(clearAsked, cleared || clearFails);
        QCOMPARE(f.proxy->enabled, !cleared && setting != u"off"_s);
        for (const SystemProxyState &place : f.proxy->otherPlaces)
            QCOMPARE(place.enabled, !cleared);
        QCOMPARE(f.toasts(), toasts);
    }

    // The user pressed the power button while the proxy was being read: the proxy is the connect's now.
    void connectUnderWayLeavesTheProxy() {
        HomeChecksFixture f;
        f.show();
        ProxyRepair::setLocalPortForTests(f.port);
        f.proxy->enabled = true;
        f.proxy->setHost = u"127.0.0.1"_s;
        f.proxy->setPort = f.port;
        ProxyRepair::clearStaleProxy(f.home, f.platform, *f.state);
        AppCommon::setStorage(StoreKeys::kDefLineId, u"7"_s);
        f.service.setHandler([](const TestHttpServer::Request &) {
            TestHttpServer::Reply never;
            never.neverAnswer = true;
            return never;
        });
        f.state->pressBtn();
        QVERIFY(f.state->isBusy());
        QTest::qWait(200);
        QVERIFY(!f.proxy->calls.contains(u"clear"_s));
        QVERIFY(f.toasts().isEmpty());
    }
};

QTEST_MAIN(TstProxyRepair)
#include "tst_proxyrepair.moc"
