/*
 * Traces the ticket outline clockwise from the end of the top left corner, cutting each notch with
 * two mirrored curves.
 */
#include "ui/screens/store/TicketPath.h"

namespace {
constexpr qreal kCornerRadius = 8;
constexpr qreal kNotchHalfWidth = 10;
constexpr qreal kNotchDepth = 10;
constexpr qreal kControlOffset = 5;
constexpr qreal kCornerBox = 2 * kCornerRadius;
} // namespace

// `notchX` must lie at least 18 (8 + 10) inside both sides, or a straight edge would run
// backwards.
QPainterPath ticketPath(const QRectF &box, qreal notchX) {
    const qreal l = box.left();
    const qreal t = box.top();
    const qreal r = box.right();
    const qreal b = box.bottom();
    const qreal c = notchX;
    // Qt's angles turn counter-clockwise on screen, so a negative sweep is the clockwise quarter circle.
    QPainterPath path;
    path.moveTo(l + kCornerRadius, t);
    path.lineTo(c - kNotchHalfWidth, t);
    // With `notchX` 100 and the top at 0, this curve goes from (90, 0) to the tip at (100, 10),
    // and the next returns to (110, 0).
    path.quadTo(c - kControlOffset, t, c, t + kNotchDepth);
    path.quadTo(c + kControlOffset, t, c + kNotchHalfWidth, t);
    path.lineTo(r - kCornerRadius, t);
    path.arcTo(QRectF(r - kCornerBox, t, kCornerBox, kCornerBox), 90, -90);
    path.lineTo(r, b - kCornerRadius);
    path.arcTo(QRectF(r - kCornerBox, b - kCornerBox, kCornerBox, kCornerBox), 0, -90);
    path.lineTo(c + kNotchHalfWidth, b);
    path.quadTo(c + kControlOffset, b, c, b - kNotchDepth);
    path.quadTo(c - kControlOffset, b, c - kNotchHalfWidth, b);
    path.lineTo(l + kCornerRadius, b);
    path.arcTo(QRectF(l, b - kCornerBox, kCornerBox, kCornerBox), 270, -90);
    path.lineTo(l, t + kCornerRadius);
    // Ends at the starting point, which closes the outline.
    path.arcTo(QRectF(l, t, kCornerBox, kCornerBox), 180, -90);
    return path;
}
