#pragma once

#include <QLineF>
#include <QList>
#include <QPen>
#include <QSizeF>

class QPainter;

// The vertical dashed divider of a coupon card: dashes 6 long every 10, from the top while they start
// inside the box (so the last may run past its bottom), at three fifths of the width plus `lineOffset`.
class DashedLinePainter {
public:
    explicit DashedLinePainter(double offset = 0) : lineOffset(offset) {}

    QPen pen() const;
    QList<QLineF> dashes(const QSizeF &size) const;
    void paint(QPainter &painter, const QSizeF &size) const;

    double lineOffset;
};
