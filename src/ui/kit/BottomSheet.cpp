/*
 * Slides a caller's widget up in a full-width panel that stays flush with the bottom edge and is
 * never taller than the layer.
 */
#include "ui/kit/BottomSheet.h"

#include "ui/kit/Style.h"

#include <QFrame>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

BottomSheet::BottomSheet(QWidget *over, QWidget *content, int height)
    : ModalLayer(over), m_content(content), m_height(height) {
    setObjectName(u"bottomSheet"_s);
    dismissOnBackdrop = true;
    openMs = Style::kSheetSlideMs;
    panel()->setStyleSheet(
        u"#modalPanel { background: white; border-top-left-radius: %1px; border-top-right-radius: %1px; }"_s
            .arg(Style::kSheetRadius));
    auto *column = new QVBoxLayout(panel());
    column->setContentsMargins(0, static_cast<int>(Style::kSheetRadius / 2), 0, 0);
    column->addWidget(content);
}

void BottomSheet::layoutPanel(qreal progress) {
    const int h = qMin(m_height, height());
    // The top edge moves while the height stays fixed: with a layer of 800 and a sheet of 300,
    // progress 0 gives 800, 0.5 gives 650 and 1 gives 500.
    const int y = height() - static_cast<int>(progress * h);
    panel()->setGeometry(0, y, width(), h);
}

BottomSheet *BottomSheet::open(QWidget *over, QWidget *content, int height) {
    auto *sheet = new BottomSheet(over, content, height);
    sheet->openLayer();
    return sheet;
}
