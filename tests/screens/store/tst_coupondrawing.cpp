#include "ui/screens/store/CouponClipper.h"
#include "ui/screens/store/CouponShapeBorder.h"
#include "ui/screens/store/DashedLinePainter.h"

#include <QPainterPath>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {
// The points each segment of a path ends at (curves by their end point only).
QList<QPointF> vertices(const QPainterPath &path) {
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const bool curveEnd =
            e.type == QPainterPath::CurveToDataElement &&
            (i + 1 == path.elementCount() || path.elementAt(i + 1).type != QPainterPath::CurveToDataElement);
        if (e.isMoveTo() || e.isLineTo() || curveEnd)
            points << QPointF(e);
    }
    return points;
}

bool hasVertex(const QPainterPath &path, QPointF p) {
    for (const QPointF &v : vertices(path))
        if (qAbs(v.x() - p.x()) < 1e-9 && qAbs(v.y() - p.y()) < 1e-9)
            return true;
    return false;
}

using PathOf = std::function<QPainterPath(const QRectF &box)>;
} // namespace

Q_DECLARE_METATYPE(PathOf)

class TstCouponDrawing : public QObject {
    Q_OBJECT
private slots:
    void notchTips_data() {
        QTest::addColumn<PathOf>("pathOf");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<qreal>("c");
        const PathOf clip = [](const QRectF &b) { return CouponClipper().getClip(b.size()); };
        const PathOf border = [](const QRectF &b) { return CouponShapeBorder().getOuterPath(b); };
        QTest::newRow("face 300×115, two thirds") << clip << QRectF(0, 0, 300, 115) << qreal(200);
        QTest::newRow("card 300×115, three fifths") << border << QRectF(0, 0, 300, 115) << qreal(180);
        QTest::newRow("face 416×115") << clip << QRectF(0, 0, 416, 115) << qreal(416 * 4 / 6.0);
        // Three fifths of the width measured from x = 0, not from the box's left edge.
        QTest::newRow("card away from the origin") << border << QRectF(100, 20, 300, 115) << qreal(180);
    }
    void notchTips() {
        QFETCH(PathOf, pathOf);
        QFETCH(QRectF, box);
        QFETCH(qreal, c);
        const QPainterPath path = pathOf(box);
        const qreal t = box.top();
        const qreal b = box.top() + box.height();
        QVERIFY(hasVertex(path, {c, t + 10}));
        QVERIFY(hasVertex(path, {c, b - 10}));
        for (qreal dx : {-10.0, 10.0}) {
            QVERIFY(hasVertex(path, {c + dx, t}));
            QVERIFY(hasVertex(path, {c + dx, b}));
        }
        // The notch is cut away; just past its tip and beside it the ticket is solid.
        QVERIFY(!path.contains(QPointF(c, t + 5)));
        QVERIFY(!path.contains(QPointF(c, b - 5)));
        QVERIFY(path.contains(QPointF(c, t + 12)));
        QVERIFY(path.contains(QPointF(c + 12, t + 1)));
        // A pointed V whose sides curve in: halfway down, the notch is narrower than a straight V.
        QVERIFY(path.contains(QPointF(c - 4, t + 5)));
        // It starts and ends at the top edge, 8 in from the left corner, and is not closed explicitly.
        QCOMPARE(vertices(path).constFirst(), QPointF(box.left() + 8, t));
        QCOMPARE(vertices(path).constLast(), QPointF(box.left() + 8, t));
        QCOMPARE(path.boundingRect(), box);
    }

    void cornersBulgeOutwards_data() {
        QTest::addColumn<QPainterPath>("path");
        QTest::addColumn<QRectF>("box");
        const QRectF face(0, 0, 300, 115);
        QTest::newRow("clip") << CouponClipper().getClip(face.size()) << face;
        QTest::newRow("border") << CouponShapeBorder().getOuterPath(face) << face;
    }
    void cornersBulgeOutwards() {
        QFETCH(QPainterPath, path);
        QFETCH(QRectF, box);
        const qreal l = box.left(), t = box.top(), r = box.right(), b = box.bottom();
        // Per corner: the corner's own point, and the direction into the box.
        const QList<std::pair<QPointF, QPointF>> corners{
            {{l, t}, {1, 1}}, {{r, t}, {-1, 1}}, {{r, b}, {-1, -1}}, {{l, b}, {1, -1}}};
        for (const auto &[corner, in] : corners) {
            const QPointF centre = corner + 8 * in;
            // The arc runs through the point of the circle nearest the corner...
            const QPointF onArc = centre - (8 / std::sqrt(2.0)) * in;
            QVERIFY(path.contains(onArc + 0.3 * in));
            QVERIFY(!path.contains(onArc - 0.3 * in));
            // ...so the square corner is cut off, and what is left is convex.
            QVERIFY(!path.contains(corner + 0.5 * in));
            QVERIFY(path.contains(corner + 3 * in));
        }
        QVERIFY(hasVertex(path, {r, t + 8}));
        QVERIFY(hasVertex(path, {r - 8, b}));
        QVERIFY(hasVertex(path, {l, b - 8}));
        QVERIFY(hasVertex(path, {l + 8, t}));
    }

    void borderReservesNoSpace() {
        const CouponShapeBorder border;
        QCOMPARE(border.dimensions(), QMarginsF());
        const QRectF box(0, 0, 300, 115);
        QCOMPARE(border.getInnerPath(box), border.getOuterPath(box));
    }

    void dashes_data() {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("lineOffset");
        QTest::addColumn<int>("count");
        QTest::addColumn<qreal>("x");
        QTest::newRow("95 high: ten, the last past the bottom") << QSizeF(1, 95) << 0.0 << 10 << 0.6;
        QTest::newRow("the card's box") << QSizeF(1, 100) << 11.04 << 10 << 0.6 + 11.04;
        QTest::newRow("three fifths of the width") << QSizeF(100, 30) << 0.0 << 3 << 60.0;
        QTest::newRow("one more dash starts at 100") << QSizeF(1, 100.5) << 0.0 << 11 << 0.6;
        QTest::newRow("empty box") << QSizeF(1, 0) << 0.0 << 0 << 0.6;
    }
    void dashes() {
        QFETCH(QSizeF, size);
        QFETCH(double, lineOffset);
        QFETCH(int, count);
        QFETCH(qreal, x);
        const QList<QLineF> lines = DashedLinePainter(lineOffset).dashes(size);
        QCOMPARE(lines.size(), count);
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(lines.at(i), QLineF(x, 10 * i, x, 10 * i + 6));
    }

    void dashPen() {
        const QPen pen = DashedLinePainter().pen();
        QCOMPARE(pen.color(), QColor(0x9E, 0x9E, 0x9E));
        QCOMPARE(pen.widthF(), 1.0);
        QCOMPARE(pen.style(), Qt::SolidLine);
    }
};

QTEST_MAIN(TstCouponDrawing)
#include "tst_coupondrawing.moc"
