/*
 * Paints a filled ellipse, a ring when focused and a centred icon, in that order, from the two
 * colours that setColors stores before it requests a repaint.
 */
#include "ui/screens/lines/RoundIconButton.h"

#include "ui/kit/Icons.h"
#include "ui/screens/lines/LinesStyle.h"

#include <QPainter>

RoundIconButton::RoundIconButton(const QString &icon, const QString &accessibleName, int iconSize,
                                 QWidget *parent)
    : Pressable(parent), m_icon(icon), m_iconSize(iconSize) {
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
}

void RoundIconButton::setColors(const QColor &ground, const QColor &icon) {
    m_ground = ground;
    m_iconColor = icon;
    update();
}

void RoundIconButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the antialiased edge inside the widget: 40 by 40 leaves an area of 38 by 38.
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_ground.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_ground);
        p.drawEllipse(area);
    }
    // Drawn in the icon's colour and one pixel further in, since the pen straddles the outline.
    if (hasFocus()) {
        p.setPen(QPen(m_iconColor, LinesStyle::kFocusRingWidth));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(area.adjusted(1, 1, -1, -1));
    }
    const QPointF c = area.center();
    Icons::paint(p, QRectF(c.x() - m_iconSize / 2.0, c.y() - m_iconSize / 2.0, m_iconSize, m_iconSize),
                 m_icon, m_iconColor);
}
