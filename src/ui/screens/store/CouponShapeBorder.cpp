#include "ui/screens/store/CouponShapeBorder.h"

#include "ui/screens/store/TicketPath.h"

QPainterPath CouponShapeBorder::getOuterPath(const QRectF &rect) const {
    // Three fifths of the width measured from x = 0, not from the box's left edge.
    return ticketPath(rect, rect.width() * 3 / 5);
}
