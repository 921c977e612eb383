#pragma once

#include "ui/kit/Pressable.h"

// A Material icon that acts as a button; screen readers know it by its accessible name.
class IconButton : public Pressable {
    Q_OBJECT
public:
    IconButton(const QString &icon, const QString &accessibleName, int iconSize, QWidget *parent = nullptr);

    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    int m_iconSize;
    QColor m_color;
};
