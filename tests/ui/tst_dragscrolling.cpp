/*
 * Checks that a finger drag scrolls a QScrollArea once DragScrolling is installed, and that a
 * mouse drag over the same kind of area remains an ordinary click. Both tests use content 3000
 * high in an area 400 high, so there is plenty to scroll.
 */
#include "ui/kit/DragScrolling.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

class TstDragScrolling : public QObject {
    Q_OBJECT
private slots:
    // Installed once, before any scroll area exists.
    void initTestCase() { DragScrolling::install(); }

    void aFingerDragScrollsTheArea() {
        auto area = std::make_unique<QScrollArea>();
        auto *content = new QWidget;
        content->setFixedSize(300, 3000);
        area->setWidget(content);
        area->resize(300, 400);
        area->show();
        QVERIFY(QTest::qWaitForWindowExposed(area.get()));
        QScrollBar *bar = area->verticalScrollBar();

        // The caller owns the device.
        const std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
        QPointingDevice *screen = device.get();
        QWidget *view = area->viewport();
        QPoint at(150, 350);
        QTest::touchEvent(view, screen).press(0, at, view);
        // Thirty moves of 10 take the finger from y = 350 up to y = 50. The pauses spread the drag
        // over time, and the limit of 100 leaves room for the distance used up before scrolling
        // starts.
        for (int step = 0; step < 30; ++step) {
            at.ry() -= 10;
            QTest::qWait(10);
            QTest::touchEvent(view, screen).move(0, at, view);
        }
        QTest::touchEvent(view, screen).release(0, at, view);
        QTRY_VERIFY(bar->value() > 100);
    }

    // Only one scroll gesture can be grabbed per area; taking the mouse's would turn its presses into
    // gestures.
    void aMouseStillClicks() {
        auto area = std::make_unique<QScrollArea>();
        auto *content = new QWidget;
        content->setFixedSize(300, 3000);
        auto *button = new QPushButton(u"button"_s, content);
        button->setGeometry(50, 50, 200, 300);
        area->setWidget(content);
        area->resize(300, 400);
        area->show();
        QVERIFY(QTest::qWaitForWindowExposed(area.get()));
        QSignalSpy clicked(button, &QPushButton::clicked);
        // A hand that moves while it clicks.
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(100, 250));
        // The pointer travels 100 pixels but stays inside the button, which is 300 high, so the
        // release still counts as a click.
        for (int y = 240; y >= 150; y -= 10)
            QTest::mouseMove(button, QPoint(100, y), 10);
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(100, 150), 10);
        QTRY_COMPARE(clicked.count(), 1);
        QCOMPARE(area->verticalScrollBar()->value(), 0);
    }
};

QTEST_MAIN(TstDragScrolling)
#include "tst_dragscrolling.moc"
