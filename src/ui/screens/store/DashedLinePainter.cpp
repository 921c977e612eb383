/*
 * Computes the card divider as a list of short lines and strokes them with one grey pen, restoring
 * the painter's state afterwards.
 */
#include "ui/screens/store/DashedLinePainter.h"

#include "ui/kit/Style.h"

#include <QPainter>

namespace {
constexpr qreal kDashLength = 6;
constexpr qreal kDashStep = 10;
} // namespace

QPen DashedLinePainter::pen() const {
    QPen pen(QColor::fromRgba(Style::kGrey500Color));
    pen.setWidthF(1);
    return pen;
}

QList<QLineF> DashedLinePainter::dashes(const QSizeF &size) const {
    const qreal x = size.width() * 3 / 5 + lineOffset;
    QList<QLineF> lines;
    // For a height of 25 the dashes start at 0, 10 and 20, and the last ends at 26.
    for (qreal y = 0; y < size.height(); y += kDashStep)
        lines.append(QLineF(x, y, x, y + kDashLength));
    return lines;
}

void DashedLinePainter::paint(QPainter &painter, const QSizeF &size) const {
    painter.save();
    painter.setPen(pen());
    painter.drawLines(dashes(size));
    painter.restore();
}
