/*
 * Cuts the face's outline from its top left corner; a face 300 wide gets its notch at 200.
 */
#include "ui/screens/store/CouponClipper.h"

#include "ui/screens/store/TicketPath.h"

QPainterPath CouponClipper::getClip(const QSizeF &size) const {
    return ticketPath(QRectF(QPointF(0, 0), size), 4 * size.width() / 6);
}
