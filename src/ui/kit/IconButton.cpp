#include "ui/kit/IconButton.h"

#include "ui/kit/Icons.h"

#include <QPainter>

namespace {
constexpr int kTouchPadding = 6;
}

IconButton::IconButton(const QString &icon, const QString &accessibleName, int iconSize, QWidget *parent)
    : Pressable(parent), m_icon(icon), m_iconSize(iconSize), m_color(Qt::white) {
    setAccessibleName(accessibleName);
    setFixedSize(iconSize + 2 * kTouchPadding, iconSize + 2 * kTouchPadding);
}

void IconButton::setColor(const QColor &color) {
    m_color = color;
    update();
}

void IconButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    Icons::paint(painter, QRectF(kTouchPadding, kTouchPadding, m_iconSize, m_iconSize), m_icon, m_color);
    if (hasFocus()) {
        painter.setPen(QPen(m_color, 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
