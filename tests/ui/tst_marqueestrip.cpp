#include "ui/kit/LoadingOverlay.h"
#include "ui/kit/MarqueeStrip.h"
#include "ui/kit/Navigator.h"
#include "ui/kit/WindowPicture.h"

#include <QAccessible>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QString kNotice = u"线路延迟情况仅提供参考，与实际使用体验无关！"_s;

// Counts the paint events a widget receives and the strip's offset at each.
class PaintLog : public QObject {
public:
    PaintLog(QWidget *watched, const MarqueeStrip *strip) : m_strip(strip) {
        watched->installEventFilter(this);
    }
    QList<int> offsets;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            offsets << m_strip->offset();
        return false;
    }

private:
    const MarqueeStrip *m_strip;
};

// What the accessibility bridge would be told, as "event type of class".
QStringList g_accessibilityEvents;
void recordAccessibilityEvent(QAccessibleEvent *event) {
    const QObject *object = event->object();
    g_accessibilityEvents << QStringLiteral("%1 of %2")
                                 .arg(int(event->type()))
                                 .arg(QLatin1String(object ? object->metaObject()->className() : "nothing"));
}

// A window with the navigator, whose one screen holds the strip under a plain label.
struct StripWindow {
    QWidget window;
    Navigator *navigator = new Navigator(&window);
    QWidget *screen = new QWidget;
    QLabel *above = new QLabel(u"节点列表"_s, screen);
    MarqueeStrip *strip = new MarqueeStrip(kNotice, screen);

    StripWindow() {
        auto *column = new QVBoxLayout(screen);
        column->addWidget(above);
        column->addWidget(strip);
        column->addStretch();
        (new QVBoxLayout(&window))->addWidget(navigator);
        navigator->push(screen);
        window.resize(480, 300);
        window.show();
    }
};
} // namespace

class TstMarqueeStrip : public QObject {
    Q_OBJECT
private slots:
    // Tests run offscreen, where the strip paints every frame itself unless a test asks for a surface.
    void init() { MarqueeStrip::setSurfaceInUse(false); }
    void cleanup() {
        MarqueeStrip::setSurfaceInUse(false);
        WindowPicture::setInUse(false);
    }

    void scrollsOnlyWhileOnScreen_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("scrolling");
        QTest::newRow("shown") << u"none"_s << true;
        QTest::newRow("window hidden") << u"hide"_s << false;
        QTest::newRow("window hidden and shown again") << u"hide,show"_s << true;
        QTest::newRow("window minimised") << u"minimise"_s << false;
        QTest::newRow("window restored") << u"minimise,restore"_s << true;
        QTest::newRow("covered by another screen") << u"cover"_s << false;
        QTest::newRow("uncovered") << u"cover,uncover"_s << true;
        QTest::newRow("text emptied") << u"empty"_s << false;
        QTest::newRow("text set while covered") << u"cover,text"_s << false;
        QTest::newRow("text set while covered, uncovered") << u"cover,text,uncover"_s << true;
        QTest::newRow("text set while minimised") << u"minimise,text"_s << false;
        QTest::newRow("uncovered while minimised") << u"cover,minimise,uncover"_s << false;
    }
    void scrollsOnlyWhileOnScreen() {
        QFETCH(QString, step);
        QFETCH(bool, scrolling);
        StripWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QVERIFY(w.strip->isScrolling());
        for (const QString &s : step.split(u',')) {
            if (s == u"hide")
                w.window.hide();
            else if (s == u"show")
                w.window.show();
            else if (s == u"minimise")
                w.window.showMinimized();
            else if (s == u"restore")
                w.window.showNormal();
            else if (s == u"cover")
                w.navigator->push(new QLabel(u"我的优惠券"_s));
            else if (s == u"uncover")
                w.navigator->pop();
            else if (s == u"empty")
                w.strip->setText(QString());
            else if (s == u"text")
                w.strip->setText(u"新的公告"_s);
            QCoreApplication::processEvents();
        }
        QCOMPARE(w.strip->isScrolling(), scrolling);
    }

    // A short text wraps within two seconds: the copy that follows takes the place of the first.
    void keepsScrollingWithoutEnd() {
        StripWindow w;
        w.strip->setText(u"提示"_s);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        const int period = QFontMetrics(w.strip->font()).horizontalAdvance(u"提示"_s) + 60;
        int highest = 0;
        bool wrapped = false;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const int offset = w.strip->offset();
                if (offset < 0 || offset >= period)
                    return true; // reported below
                wrapped = wrapped || offset < highest - period / 2;
                highest = qMax(highest, offset);
                return wrapped;
            },
            5000));
        QVERIFY2(w.strip->offset() >= 0 && w.strip->offset() < period,
                 qPrintable(QString::number(w.strip->offset())));
        QVERIFY(w.strip->isScrolling());
    }

    // Each frame is the strip alone, and each shows the text somewhere new.
    void framesRepaintOnlyTheStripAndAlwaysMove() {
        StripWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QTest::qWait(50); // the first full paint is behind us
        PaintLog strip(w.strip, w.strip);
        PaintLog screen(w.screen, w.strip);
        PaintLog above(w.above, w.strip);
        QTRY_VERIFY(strip.offsets.size() >= 4);
        QCOMPARE(screen.offsets.size(), 0);
        QCOMPARE(above.offsets.size(), 0);
        for (qsizetype i = 1; i < strip.offsets.size(); ++i)
            QVERIFY2(strip.offsets.at(i) != strip.offsets.at(i - 1), "a frame without movement");
    }

    // Where the strip alone shows its text, the text moves on a surface that shows what the strip itself
    // paints, frame after frame, also once the text painted ahead is used up and the text starts over.
    void surfaceShowsWhatTheStripPaints() {
        MarqueeStrip::setSurfaceInUse(true);
        StripWindow w;
        w.strip->setText(u"提示"_s); // a short text starts over within a second
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QTRY_VERIFY(w.strip->surface());
        const QWindow *surface = w.strip->surface();
        QCOMPARE(surface->geometry().topLeft(), w.strip->mapTo(&w.window, QPoint(40, 0)));
        QElapsedTimer clock;
        clock.start();
        int frames = 0;
        int lastOffset = -1;
        while (clock.elapsed() < 3500) { // past the 150 pixels painted ahead, at 50 pixels a second
            QTest::qWait(70);
            if (w.strip->offset() == lastOffset)
                continue;
            lastOffset = w.strip->offset();
            ++frames;
            const QImage shown = surface->screen()->grabWindow(surface->winId()).toImage();
            const QImage painted = w.strip->grab(QRect(QPoint(40, 0), surface->size())).toImage();
            QCOMPARE(shown.copy(QRect(QPoint(), painted.size())).convertToFormat(QImage::Format_RGB32),
                     painted.convertToFormat(QImage::Format_RGB32));
        }
        QVERIFY(frames > 20);
        QCOMPARE(w.strip->surface(), surface);
    }

    // The surface lies over everything in the window, so it is there only while the strip alone shows
    // the whole text area; otherwise the strip paints its frames itself.
    void surfaceOnlyWhereTheStripAloneShowsIt_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("surface");
        QTest::newRow("on screen") << u"none"_s << true;
        QTest::newRow("partly out of view") << u"out"_s << false;
        QTest::newRow("a widget over it") << u"over"_s << false;
        QTest::newRow("a widget over it, gone") << u"over,gone"_s << true;
        QTest::newRow("covered by another screen") << u"cover"_s << false;
        QTest::newRow("window minimised") << u"minimise"_s << false;
        QTest::newRow("see-through colours") << u"translucent"_s << false;
        QTest::newRow("moved") << u"move"_s << true;
        // There the layer's picture of the window shows the strip, and follows its frames.
        QTest::newRow("under a layer's picture") << u"layer"_s << false;
        QTest::newRow("the layer gone") << u"layer,unlayer"_s << true;
    }
    void surfaceOnlyWhereTheStripAloneShowsIt() {
        QFETCH(QString, step);
        QFETCH(bool, surface);
        MarqueeStrip::setSurfaceInUse(true);
        StripWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QTRY_VERIFY(w.strip->surface());
        QLabel *over = nullptr;
        std::unique_ptr<LoadingOverlay> layer;
        for (const QString &s : step.split(u',')) {
            if (s == u"out") {
                w.strip->move(w.screen->width() - 200, w.strip->y());
            } else if (s == u"over") {
                over = new QLabel(u"新"_s, w.screen);
                over->setGeometry(w.strip->geometry().center().x(), w.strip->y(), 30, 20);
                over->show();
            } else if (s == u"gone") {
                delete over;
            } else if (s == u"cover") {
                w.navigator->push(new QLabel(u"我的优惠券"_s));
            } else if (s == u"minimise") {
                w.window.showMinimized();
            } else if (s == u"translucent") {
                w.strip->setColors(QColor(255, 243, 214, 128), Qt::black);
            } else if (s == u"layer") {
                WindowPicture::setInUse(true);
                layer = std::make_unique<LoadingOverlay>(&w.window);
                layer->showLoading(u"线路信息查询中..."_s);
            } else if (s == u"unlayer") {
                layer->dismiss();
            } else if (s == u"move") {
                w.strip->move(w.strip->x(), w.strip->y() + 10);
                // A move takes the surface away at once: it would show the text where the strip was.
                QVERIFY(!w.strip->surface());
            }
            QTest::qWait(300); // several frames
        }
        if (surface) {
            QTRY_VERIFY(w.strip->surface());
            QCOMPARE(w.strip->surface()->geometry().topLeft(), w.strip->mapTo(&w.window, QPoint(40, 0)));
        } else {
            QVERIFY(!w.strip->surface());
        }
    }

    // A screen reader is told nothing while the text moves: every frame would otherwise cross to the
    // accessibility bus and wake it. What it reads of the strip stays as it was.
    void framesTellScreenReadersNothing() {
        StripWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QTest::qWait(50);
        QAccessibleInterface *strip = QAccessible::queryAccessibleInterface(w.strip);
        QVERIFY(strip);
        const QString name = strip->text(QAccessible::Name);
        const QRect place = strip->rect();
        g_accessibilityEvents.clear();
        QAccessible::installUpdateHandler(recordAccessibilityEvent);
        QAccessible::setActive(true);
        PaintLog frames(w.strip, w.strip);
        const bool moved = QTest::qWaitFor([&] { return frames.offsets.size() >= 4; });
        QAccessible::setActive(false);
        QAccessible::installUpdateHandler(nullptr);
        QVERIFY(moved);
        QVERIFY2(g_accessibilityEvents.isEmpty(), qPrintable(g_accessibilityEvents.join(u", ")));
        QCOMPARE(strip->text(QAccessible::Name), kNotice);
        QCOMPARE(strip->text(QAccessible::Name), name);
        QCOMPARE(strip->rect(), place);
    }
};

QTEST_MAIN(TstMarqueeStrip)
#include "tst_marqueestrip.moc"
