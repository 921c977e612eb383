#pragma once

#include "ui/kit/Pressable.h"

#include <QColor>

// A custom-painted icon control: the icon on a round (or transparent) ground, named for screen readers by
// the name it is given.
class RoundIconButton : public Pressable {
    Q_OBJECT
public:
    RoundIconButton(const QString &icon, const QString &accessibleName, int iconSize,
                    QWidget *parent = nullptr);

    void setColors(const QColor &ground, const QColor &icon);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    int m_iconSize;
    QColor m_ground = Qt::transparent;
    QColor m_iconColor = Qt::white;
};
