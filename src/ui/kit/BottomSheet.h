#pragma once

#include "ui/kit/ModalLayer.h"

#include <QPointer>

// A white sheet of a given height that slides up from the bottom and holds any widget. A click outside or
// Escape closes it; the widget is destroyed with the sheet.
class BottomSheet : public ModalLayer {
    Q_OBJECT
public:
    static BottomSheet *open(QWidget *over, QWidget *content, int height);

    QWidget *content() const { return m_content; }

protected:
    void layoutPanel(qreal progress) override;

private:
    BottomSheet(QWidget *over, QWidget *content, int height);

    QPointer<QWidget> m_content;
    int m_height;
};
