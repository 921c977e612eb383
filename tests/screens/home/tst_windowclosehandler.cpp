#include "ui/screens/home/WindowCloseHandler.h"

#include "HomeChecksFixture.h"
#include "ui/kit/Motion.h"

using namespace Qt::StringLiterals;

// The close request of the main window while a home screen is shown: confirm, clean-up, close.
class TstWindowCloseHandler : public QObject {
    Q_OBJECT
private:
    struct Fixture : HomeChecksFixture {
        WindowCloseHandler *handler;
        Fixture() {
            handler = new WindowCloseHandler(home, *state);
            show();
        }
        // A close request as the title-bar button makes it.
        void requestClose() { window.close(); }
    };

private slots:
    void initTestCase() { Motion::setTimeScale(0); }

    void subscribesWhenShown() {
        HomeChecksFixture f;
        new WindowCloseHandler(f.home, *f.state);
        QVERIFY(!f.window.isPreventClose());
        f.show();
        QVERIFY(f.window.isPreventClose());
        f.feedback.confirmAnswer = false;
        f.window.close();
        QVERIFY(f.window.isVisible());
        QCOMPARE(f.feedback.events, QStringList{u"confirm:确认退出吗？"_s});
    }

    // Connected or not, "确定" ends every core by name and clears the proxy before the window goes.
    void confirmCleansUpThenCloses_data() {
        QTest::addColumn<bool>("connected");
        QTest::newRow("disconnected") << false;
        QTest::newRow("connected") << true;
    }
    void confirmCleansUpThenCloses() {
        QFETCH(bool, connected);
        Fixture f;
        if (connected)
            QVERIFY(f.connect());
        f.feedback.events.clear();
        f.proxy->calls.clear();
        const int killsBefore = f.cores->killAllCount;
        f.requestClose();
        QTRY_VERIFY(!f.window.isVisible());
        QCOMPARE(f.feedback.events,
                 (QStringList{u"confirm:确认退出吗？"_s, u"loading:正在清理后台缓存..."_s}));
        QCOMPARE(f.cores->killAllCount, killsBefore + 1);
        QCOMPARE(f.proxy->calls, QStringList{u"clear"_s});
        QVERIFY(!f.proxy->enabled);
        QVERIFY(!f.window.isPreventClose());
    }

    void cancelLeavesEverythingRunning() {
        Fixture f;
        QVERIFY(f.connect());
        const int kills = f.cores->killAllCount;
        f.proxy->calls.clear();
        f.feedback.confirmAnswer = false;
        f.requestClose();
        QTest::qWait(100);
        QVERIFY(f.window.isVisible());
        QVERIFY(f.window.isPreventClose());
        QVERIFY(f.state->isConnected());
        QCOMPARE(f.cores->killAllCount, kills);
        QVERIFY(f.proxy->calls.isEmpty());
        QVERIFY(f.proxy->enabled);
    }

    // A proxy that cannot be cleared keeps the window open and says so; the next request starts over.
    void failedClearKeepsTheWindow() {
        Fixture f;
        QVERIFY(f.connect());
        f.feedback.events.clear();
        f.proxy->clearResult = PlatformResult::failure(u"refused"_s);
        f.requestClose();
        QTRY_VERIFY(f.feedback.events.size() >= 3);
        QTest::qWait(50);
        QCOMPARE(f.feedback.events, (QStringList{u"confirm:确认退出吗？"_s, u"loading:正在清理后台缓存..."_s,
                                                 u"error:清除系统代理失败，请手动关闭系统代理"_s}));
        QVERIFY(f.window.isVisible());
        QVERIFY(f.window.isPreventClose());

        f.feedback.events.clear();
        f.proxy->clearResult = PlatformResult::success();
        f.requestClose();
        QTRY_VERIFY(!f.window.isVisible());
        QCOMPARE(f.feedback.events,
                 (QStringList{u"confirm:确认退出吗？"_s, u"loading:正在清理后台缓存..."_s}));
        QCOMPARE(f.proxy->calls.count(u"clear"_s), 2);
    }

    // Requests while the clean-up runs start no second one.
    void requestsDuringCleanUpAreIgnored() {
        Fixture f;
        f.proxy->holdAnswers = true;
        f.requestClose();
        QTRY_VERIFY(f.proxy->calls.contains(u"clear"_s));
        f.requestClose();
        f.requestClose();
        QCOMPARE(f.feedback.events.count(u"confirm:确认退出吗？"_s), 1);
        f.proxy->answerHeld();
        QTRY_VERIFY(!f.window.isVisible());
        QCOMPARE(f.proxy->calls, QStringList{u"clear"_s});
    }

    // Once the home screen is gone its handler no longer answers; the window is the next screen's.
    void goneHomeStopsListening() {
        Fixture f;
        delete f.home;
        f.feedback.confirmAnswer = false;
        f.requestClose();
        QVERIFY(f.feedback.events.isEmpty());
    }
};

QTEST_MAIN(TstWindowCloseHandler)
#include "tst_windowclosehandler.moc"
