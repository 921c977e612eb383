#pragma once

#include <QMarginsF>
#include <QPainterPath>
#include <QRectF>

// The outline of a coupon card: the ticket outline of the card's own box, notched at three fifths of its
// width. It reserves no space for a border.
class CouponShapeBorder {
public:
    QMarginsF dimensions() const { return {}; }
    QPainterPath getOuterPath(const QRectF &rect) const;
    // With no border the inner path is the outer one.
    QPainterPath getInnerPath(const QRectF &rect) const { return getOuterPath(rect); }
};
