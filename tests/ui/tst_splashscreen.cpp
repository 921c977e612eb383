#include "app/MyApp.h"
#include "ui/kit/AppWindow.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Style.h"

#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;

// The splash screen as the root opens on it, and the work it lets wait until it is on the screen.
class TstSplashScreen : public QObject {
    Q_OBJECT
private:
    struct Fixture {
        AppWindow window;
        MyApp *app;
        Fixture() {
            auto *layout = new QVBoxLayout(&window);
            app = new MyApp(&window, 60 * 1000);
            layout->addWidget(app);
            window.resize(Style::kWindowWidth, Style::kWindowHeight);
        }
    };

private slots:
    void initTestCase() { Motion::setTimeScale(0); }

    void showsTheLogoAtItsDesignWidth() {
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        auto *logo = f.window.findChild<QLabel *>(u"splashLogo"_s);
        QVERIFY(logo);
        const QPixmap pm = logo->pixmap();
        QVERIFY(!pm.isNull());
        QCOMPARE(qRound(pm.width() / pm.devicePixelRatio()), Style::kSplashLogoWidth);
        QCOMPARE(logo->sizeHint().width(), Style::kSplashLogoWidth);
        // Not a blank square: the logo has both covered and transparent pixels.
        const QImage image = pm.toImage();
        QVERIFY(image.pixelColor(image.width() / 2, image.height() / 2).alpha() > 0);
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    }

    // The deferred work runs once, after the first paint.
    void firstFrameShownOnceAfterPainting() {
        Fixture f;
        QSignalSpy shown(f.app, &MyApp::firstFrameShown);
        QTest::qWait(50);
        QCOMPARE(shown.count(), 0);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QTRY_COMPARE(shown.count(), 1);
        f.window.update();
        f.app->repaint();
        QTest::qWait(3200); // past the latest moment as well
        QCOMPARE(shown.count(), 1);
    }

    // A window that never paints (started minimised) still gets its icon and fonts.
    void firstFrameShownWithoutPaintingAtLatest() {
        Fixture f;
        QSignalSpy shown(f.app, &MyApp::firstFrameShown);
        QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, 6000);
        QTest::qWait(100);
        QCOMPARE(shown.count(), 1);
    }
};

QTEST_MAIN(TstSplashScreen)
#include "tst_splashscreen.moc"
