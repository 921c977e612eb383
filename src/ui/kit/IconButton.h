#pragma once

#include "ui/kit/Pressable.h"

#include <QColor>

// A Material icon that acts as a button; screen readers know it by its accessible name. Flat: the icon
// alone, a dotted frame while focused. Round: the icon on a circle (transparent unless given a ground
// colour), a ring while focused.
class IconButton : public Pressable {
    Q_OBJECT
public:
    enum class Shape { Flat, Round };

    // Sized to the icon with room around it for the pointer; a caller may give it another size.
    IconButton(const QString &icon, const QString &accessibleName, int iconSize, QWidget *parent = nullptr,
               Shape shape = Shape::Flat);

    void setColor(const QColor &icon) { setColors(m_ground, icon); }
    void setColors(const QColor &ground, const QColor &icon);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    int m_iconSize;
    Shape m_shape;
    QColor m_ground = Qt::transparent;
    QColor m_color = Qt::white;
};
