#pragma once

#include <QPainterPath>
#include <QSizeF>

// The clip of a coupon's coloured face: the ticket outline of (0, 0)–size, notched at two thirds of its
// width.
class CouponClipper {
public:
    QPainterPath getClip(const QSizeF &size) const;
};
