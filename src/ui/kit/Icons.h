#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

// Icons by name: every Material Icons name ("refresh", "shopping_cart", ...) and "telegram" from the brand
// font. An unknown name paints nothing and logs once.
class Icons {
public:
    static void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color);
    static QPixmap pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 2.0);
    static QIcon icon(const QString &name, int size, const QColor &color);
    static bool exists(const QString &name);
};
