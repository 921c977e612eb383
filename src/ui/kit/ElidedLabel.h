#pragma once

#include <QLabel>

// A one-line label for service texts: the text is shortened for layout (displayText()) and drawn with
// "…" where it does not fit, so that a long text never widens the card it sits in. text() and the
// accessible name keep the shortened text.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setServiceText(const QString &text);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
