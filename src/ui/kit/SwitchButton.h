#pragma once

#include "ui/kit/KitAnimation.h"

#include <QCheckBox>

// A row of text with an on/off switch at its right end; the whole row toggles it. A check box underneath,
// so that screen readers announce its text and whether it is on, and Space toggles it.
class SwitchButton : public QCheckBox {
    Q_OBJECT
public:
    explicit SwitchButton(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void showEvent(QShowEvent *event) override;

private:
    QRectF trackRect() const;
    void follow(bool checked);

    KitAnimation m_knob;
    // Where the knob is drawn: 0 off, 1 on.
    qreal m_position = 0;
};
