/*
 * Drives MyApp and a bare Navigator through their screen changes: what follows the splash, which
 * back requests are obeyed, and what pushing, popping and replacing leave on the stack. The routes
 * are registered once before the tests and build plain widgets, whose object names tell a test
 * which screen it reached. The stored token is shared too, so a test that builds MyApp first sets
 * or removes it. Checks then read the stack through top(), depth() and screens().
 */
#include "app/MyApp.h"
#include "core/common/AppCommon.h"
#include "core/common/DebugLog.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"
#include "ui/kit/AppWindow.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Navigator.h"
#include "ui/kit/SplashScreen.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

class TstNavigator : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        Motion::setTimeScale(0);
        SecureStore::useMemoryBackendForTests();
        // The widgets are made without a parent. Once pushed they belong to the navigator, which
        // deletes a screen after it is closed.
        Navigator::registerRoute(u"/login"_s, [] {
            auto *w = new QWidget;
            w->setObjectName(u"login"_s);
            return w;
        });
        Navigator::registerRoute(u"/serverList"_s, [] {
            auto *w = new QWidget;
            w->setObjectName(u"serverList"_s);
            return w;
        });
        Navigator::registerRoute(Navigator::kHomeRoute, [] {
            auto *w = new QWidget;
            w->setObjectName(u"home"_s);
            return w;
        });
    }

    // With a stored session the home screen follows the splash; without one the login screen does, so that
    // nothing that needs the session is sent and nobody is told a login expired that never was.
    void splashGivesWayToTheFirstScreen_data() {
        // The optional keeps two cases apart: nothing stored at all, and a stored value that is
        // empty.
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<QString>("first");
        QTest::newRow("session stored") << std::optional(u"tok-1"_s) << u"home"_s;
        QTest::newRow("no session") << std::optional<QString>() << u"login"_s;
        // This optional does hold a value, so the test takes the setStorage() branch, unlike the
        // row above, which removes the stored data.
        QTest::newRow("empty session") << std::optional(QString()) << u"login"_s;
    }
    void splashGivesWayToTheFirstScreen() {
        QFETCH(std::optional<QString>, token);
        QFETCH(QString, first);
        if (token)
            AppCommon::setStorage(StoreKeys::kUserToken, *token);
        else
            AppCommon::removeStorage();
        AppWindow window;
        auto *layout = new QVBoxLayout(&window);
        auto *app = new MyApp(&window, 0);
        layout->addWidget(app);
        window.show();
        // The change of screen comes from the event loop even with a splash time of 0, so this
        // polls instead of checking once.
        QTRY_VERIFY(!qobject_cast<SplashScreen *>(app->navigator()->top()));
        QCOMPARE(app->navigator()->top()->objectName(), first);
        // A depth of 1 shows that the splash was replaced, not covered: going back can't reach it.
        QCOMPARE(app->navigator()->depth(), 1);
        // Puts a session back after the rows that ran without one. A failed check returns before
        // this line, so later tests store their own token.
        AppCommon::setStorage(StoreKeys::kUserToken, u"tok-1"_s);
    }

    void splashGivesWayToHomeWithNothingBelow() {
        AppCommon::setStorage(StoreKeys::kUserToken, u"tok-1"_s);
        AppWindow window;
        auto *layout = new QVBoxLayout(&window);
        // The splash time is 200 ms here, so the check after a 100 ms wait falls in the middle of
        // it.
        auto *app = new MyApp(&window, 200);
        layout->addWidget(app);
        window.resize(480, 860);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(qobject_cast<SplashScreen *>(app->navigator()->top()));
        QTest::qWait(100);
        QVERIFY(qobject_cast<SplashScreen *>(app->navigator()->top())); // not before its time
        QTRY_COMPARE(app->navigator()->top()->objectName(), u"home"_s);
        QCOMPARE(app->navigator()->depth(), 1);
        QTRY_VERIFY(app->navigator()->top()->isVisible());
        QCOMPARE(window.windowTitle(), u"Norvel加速器"_s);
    }

    void homeRefusesEveryBackRequest() {
        AppCommon::setStorage(StoreKeys::kUserToken, u"tok-1"_s);
        AppWindow window;
        auto *layout = new QVBoxLayout(&window);
        auto *app = new MyApp(&window, 0);
        layout->addWidget(app);
        window.show();
        QTRY_COMPARE(app->navigator()->top()->objectName(), u"home"_s);
        QWidget *home = app->navigator()->top();
        // The counter-check: with /serverList above home, Escape must close it, which proves that
        // the key reaches the navigator at all.
        QVERIFY(app->navigator()->pushNamed(u"/serverList"_s));
        QTest::keyClick(app->navigator(), Qt::Key_Escape);
        QCOMPARE(app->navigator()->top(), home); // an ordinary screen goes back

        // Home alone would stay anyway as the last screen: put one under it so that only home's own
        // guard can refuse.
        app->navigator()->push(new QWidget);
        app->navigator()->push(home);
        // Taken after both pushes, so the comparison below covers the order of the whole stack and
        // not just its top.
        const QList<QWidget *> stack = app->navigator()->screens();
        QTest::keyClick(app->navigator(), Qt::Key_Escape);
        QTest::keyClick(app->navigator(), Qt::Key_Back);
        QTest::mouseClick(home, Qt::BackButton);
        // The keys and the mouse button show a refusal only by an unchanged stack; the direct call
        // also reports it as false.
        QVERIFY(!app->navigator()->requestBack());
        QCOMPARE(app->navigator()->screens(), stack);
        QCOMPARE(app->navigator()->top(), home);
    }

    void eachOpenBuildsAFreshScreen() {
        Navigator nav;
        nav.push(new QWidget);
        QVERIFY(nav.pushNamed(u"/serverList"_s));
        // A QPointer turns null when its widget is deleted, which a raw pointer could not show.
        QPointer<QWidget> first = nav.top();
        nav.pop();
        QTRY_VERIFY(first.isNull()); // a closed screen is deleted
        QVERIFY(nav.pushNamed(u"/serverList"_s));
        QVERIFY(nav.top() != nullptr && nav.top() != first);
        QCOMPARE(nav.top()->objectName(), u"serverList"_s);
    }

    // An unknown route, and the home route, which only showHome() may build: a second home screen would
    // run a second connection (e.g. "--route /").
    void routeThatCannotOpenLogsAndChangesNothing_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("unknown") << u"/nowhere"_s;
        QTest::newRow("home") << Navigator::kHomeRoute;
    }
    void routeThatCannotOpenLogsAndChangesNothing() {
        QFETCH(QString, route);
        QStringList lines;
        DebugLog::setObserver([&lines](const QString &line) { lines << line; });
        Navigator nav;
        auto *only = new QWidget;
        nav.push(only);
        QVERIFY(!nav.pushNamed(route));
        // This call would also close the current screen, so a route that can't open has to be
        // refused before anything is popped.
        QVERIFY(!nav.popAndPushNamed(route));
        DebugLog::setObserver({});
        QCOMPARE(nav.top(), only);
        QCOMPARE(nav.depth(), 1);
        // The route may stand in any of the logged lines, so they are joined before the search.
        QVERIFY(lines.join(u'\n').contains(route));
    }

    void replaceAndReplaceAllKeepTheRightScreens() {
        Navigator nav;
        auto *a = new QWidget, *b = new QWidget, *c = new QWidget;
        nav.push(a);
        nav.push(b);
        // Only the top changes: [a, b] becomes [a, c]. The pop then leaves [a], a second pop
        // changes nothing, and replaceAll(d) ends with [d].
        nav.replace(c);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(nav.screens(), (QList<QWidget *>{a, c}));
        nav.pop();
        QCOMPARE(nav.top(), a);
        nav.pop(); // the last screen stays
        QCOMPARE(nav.top(), a);
        auto *d = new QWidget;
        nav.replaceAll(d);
        QCOMPARE(nav.screens(), QList<QWidget *>{d});
    }
};

QTEST_MAIN(TstNavigator)
#include "tst_navigator.moc"
