/*
 * Paints one icon centred in the widget, alone or over a circle, and outlines it in the icon's
 * colour while it has keyboard focus.
 */
#include "ui/kit/IconButton.h"

#include "ui/kit/Icons.h"
#include "ui/kit/Style.h"

#include <QPainter>

IconButton::IconButton(const QString &icon, const QString &accessibleName, int iconSize, QWidget *parent,
                       Shape shape)
    : Pressable(parent), m_icon(icon), m_iconSize(iconSize), m_shape(shape) {
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setFixedSize(iconSize + 2 * Style::kIconButtonPadding, iconSize + 2 * Style::kIconButtonPadding);
}

void IconButton::setColors(const QColor &ground, const QColor &icon) {
    m_ground = ground;
    m_color = icon;
    update();
}

void IconButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // One pixel is left free on each side so that the smoothed edge of the circle is not cut off
    // by the widget.
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QPointF c = area.center();
    const QRectF iconRect(c.x() - m_iconSize / 2.0, c.y() - m_iconSize / 2.0, m_iconSize, m_iconSize);
    if (m_shape == Shape::Flat) {
        Icons::paint(p, iconRect, m_icon, m_color);
        if (hasFocus()) {
            p.setPen(QPen(m_color, 1, Qt::DotLine));
            // A one-pixel outline reaches one pixel past the rectangle's width and height; without
            // the -1 its right and bottom sides would fall outside the widget.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    if (m_ground.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_ground);
        p.drawEllipse(area);
    }
    if (hasFocus()) {
        p.setPen(QPen(m_color, Style::kIconButtonFocusRingWidth));
        p.setBrush(Qt::NoBrush);
        // The pen is centred on its path, so the ring is drawn further in to make room for its
        // outer half.
        p.drawEllipse(area.adjusted(1, 1, -1, -1));
    }
    Icons::paint(p, iconRect, m_icon, m_color);
}
