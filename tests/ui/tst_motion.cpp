#include "ui/kit/KitAnimation.h"
#include "ui/kit/LoadingOverlay.h"
#include "ui/kit/Motion.h"

#include <QAnimationDriver>
#include <QPointer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Qt's shared animation timer, advanced by the test instead of by a 60 Hz timer: isRunning() says whether
// the process would still be woken for animations.
class ManualDriver : public QAnimationDriver {
public:
    qint64 elapsed() const override { return m_now; }
    void step() {
        m_now += 16;
        advance();
    }

private:
    qint64 m_now = 0;
};

void configure(QVariantAnimation &animation, int durationMs) {
    animation.setStartValue(0.0);
    animation.setEndValue(1.0);
    animation.setDuration(durationMs);
}
} // namespace

class TstMotion : public QObject {
    Q_OBJECT
private slots:
    void init() { Motion::setTimeScale(1); }
    void cleanup() { Motion::setTimeScale(1); }

    // When everything has stopped, nothing wakes the process 60 times a second any more. The hard case:
    // an animation is started just as another one ends and is stopped or destroyed on the next turn, before
    // its first frame, as a loading indicator is when a fast reply comes right after a screen change.
    void animationTimerStopsWithTheLastAnimation_data() {
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("restarted");
        QTest::newRow("stopped before its first frame") << u"animation"_s << false;
        QTest::newRow("stopped before its first frame, started again") << u"animation"_s << true;
        QTest::newRow("loading indicator taken down before its first frame") << u"loading"_s << false;
        QTest::newRow("stopped after its frames") << u"late"_s << false;
        QTest::newRow("destroyed before its first frame") << u"destroyed"_s << false;
    }
    void animationTimerStopsWithTheLastAnimation() {
        QFETCH(QString, second);
        QFETCH(bool, restarted);
        ManualDriver driver;
        driver.install();
        QWidget window;
        LoadingOverlay overlay(&window);
        KitAnimation first;
        QPointer<KitAnimation> other = new KitAnimation;
        configure(first, 50);
        configure(*other, 300);
        QObject turn; // what the take-down runs in, also once `other` is gone
        connect(&first, &QAbstractAnimation::finished, this, [&] {
            const auto takeDown = [&] {
                if (second == u"loading") {
                    overlay.dismiss();
                } else if (second == u"destroyed") {
                    delete other.data();
                } else {
                    other->stop();
                    if (restarted)
                        other->start();
                }
            };
            if (second == u"late")
                QTimer::singleShot(100, &turn, takeDown);
            else
                QMetaObject::invokeMethod(&turn, takeDown, Qt::QueuedConnection);
            if (second == u"loading")
                overlay.showLoading(u"线路信息查询中..."_s);
            else
                other->start();
        });
        first.start();
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (driver.isRunning())
                    driver.step();
                return first.state() == QAbstractAnimation::Stopped &&
                       (!other || other->state() == QAbstractAnimation::Stopped) && !overlay.isLoading() &&
                       !driver.isRunning();
            },
            3000));
        QCOMPARE(first.currentValue().toDouble(), 1.0);
        if (restarted)
            QCOMPARE(other->currentValue().toDouble(), 1.0); // the second run went on to its end
        delete other.data();
    }
};

QTEST_MAIN(TstMotion)
#include "tst_motion.moc"
