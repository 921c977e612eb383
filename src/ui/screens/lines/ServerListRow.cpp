/*
 * Paints one line as a card from strings prepared in advance and leaves the pick to a real child
 * button. setLine stores the index and the texts and asks for a repaint; paintEvent then lays them
 * out from left to right, up to the button's left edge, which resizeEvent sets. A click on the
 * button reports the row's index through selectClicked.
 */
#include "ui/screens/lines/ServerListRow.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Style.h"
#include "ui/screens/lines/FlagImages.h"
#include "ui/screens/lines/LineText.h"
#include "ui/screens/lines/LinesStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

using namespace Qt::StringLiterals;

ServerListRow::ServerListRow(QWidget *parent) : QWidget(parent) {
    setObjectName(u"serverListRow"_s);
    m_select = new QPushButton(u"选择"_s, this);
    m_select->setObjectName(u"selectButton"_s);
    m_select->setAccessibleName(u"选择"_s);
    m_select->setCursor(Qt::PointingHandCursor);
    m_select->setAutoDefault(false);
    m_select->setFont(Fonts::text(LinesStyle::kRowFontSize, QFont::Medium));
    m_select->setStyleSheet(u"QPushButton { color: %1; background: transparent; border: none; }"
                            u"QPushButton:focus { border: %2px solid %1; border-radius: 6px; }"_s
                                .arg(QColor::fromRgba(Style::kAmberColor).name())
                                .arg(LinesStyle::kFocusRingWidth));
    // Focus given to the row lands on the button, the row's one control for the keyboard.
    setFocusProxy(m_select);
    // The index is read at the click, not at the connection, so a row given another line reports
    // the new one.
    connect(m_select, &QPushButton::clicked, this, [this] { emit selectClicked(m_index); });
}

void ServerListRow::setLine(const ServerEntity &line, int index) {
    m_index = index;
    m_count = u"【"_s + QString::number(line.show) + u"人】"_s;
    m_name = LineText::shown(line.name);
    m_region = LineText::shown(line.cipher);
    // The flag is looked up by the name as it came, not by the text prepared for display.
    m_flagName = line.name;
    setAccessibleName(m_count + m_name + u" - "_s + m_region);
    m_select->setAccessibleDescription(m_name);
    update();
}

void ServerListRow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_select->setGeometry(width() - LinesStyle::kSelectButtonWidth - LinesStyle::kRowPadding / 2, 0,
                          LinesStyle::kSelectButtonWidth, height());
}

void ServerListRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(Style::kWhiteColor));
    p.drawRoundedRect(rect(), Style::kCardRadius, Style::kCardRadius);

    const QColor green = QColor::fromRgba(Style::kGreenColor);
    qreal x = LinesStyle::kRowPadding;
    const qreal middle = height() / 2.0;
    p.setBrush(green);
    p.drawEllipse(QPointF(x + LinesStyle::kRowDotSize / 2.0, middle), LinesStyle::kRowDotSize / 2.0,
                  LinesStyle::kRowDotSize / 2.0);
    x += LinesStyle::kRowDotSize + LinesStyle::kRowItemGap;

    const QFont font = Fonts::text(LinesStyle::kRowFontSize);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    const qreal textRight = m_select->x() - LinesStyle::kRowItemGap;
    // Draws text at x and moves x past what was drawn. With x at 250 and textRight at 300, a text
    // 80 wide is elided to fit 50; once x reaches textRight, nothing more is drawn.
    auto drawText = [&](const QString &text, const QColor &color) {
        if (x >= textRight)
            return;
        const QString elided = metrics.elidedText(text, Qt::ElideRight, textRight - x);
        p.setPen(color);
        p.drawText(QRectF(x, 0, textRight - x, height()), Qt::AlignVCenter | Qt::AlignLeft, elided);
        x += metrics.horizontalAdvance(elided);
    };
    drawText(m_count, green);
    x += LinesStyle::kRowItemGap;
    const QSizeF flagSize(LinesStyle::kRowFlagWidth, LinesStyle::kRowFlagHeight);
    // The flag is drawn whole or not at all; when it is left out, x stays and the name gets the
    // room.
    if (x + flagSize.width() < textRight) {
        const QPixmap flag = FlagImages::flag(m_flagName, flagSize.toSize(), devicePixelRatioF());
        p.drawPixmap(QRectF(QPointF(x, middle - flagSize.height() / 2), flagSize), flag, QRectF(flag.rect()));
        x += flagSize.width() + LinesStyle::kRowItemGap;
    }
    drawText(m_name + u" - "_s + m_region, QColor::fromRgba(Style::kNearBlackColor));
}
