/*
 * Measures and paints the cards of the record list. sizeHint reserves a row's height and paint
 * fills it, and the two agree because they share the font, the paddings and remarkHeight; a change
 * to the card's layout has to be made in both. Measured heights are kept by row number, so they
 * hold only for the current records and one width: a new width empties them here, new records need
 * clearCache.
 */
#include "ui/screens/invite/InviteRecordDelegate.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Style.h"
#include "ui/kit/WrapLabel.h"
#include "ui/screens/invite/InviteRecordModel.h"

#include <QFontMetrics>
#include <QListView>
#include <QPainter>
#include <QTextLayout>

InviteRecordDelegate::InviteRecordDelegate(QListView *view)
    : QStyledItemDelegate(view), m_view(view), m_font(Fonts::text(Style::kBodyFontSize)) {}

int InviteRecordDelegate::cardWidth() const {
    return m_view ? m_view->viewport()->width() : Style::kWindowWidth - 2 * Style::kRecordsInset;
}

// A line break forces the line-by-line measure even in a short remark, because the advance alone
// does not show that a second row is needed.
int InviteRecordDelegate::remarkHeight(const QString &remark, int textWidth) const {
    const QFontMetrics fm(m_font);
    // Most remarks are short: one measure decides, and only a long one is laid out line by line.
    if (fm.horizontalAdvance(remark) <= textWidth && !remark.contains(u'\n'))
        return fm.height();
    return WrapLabel::wrappedHeight(remark, m_font, textWidth);
}

QSize InviteRecordDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const {
    const int width = cardWidth();
    if (width != m_cachedWidth) {
        m_cachedWidth = width;
        m_heights.clear();
    }
    auto it = m_heights.constFind(index.row());
    if (it == m_heights.constEnd()) {
        const QFontMetrics fm(m_font);
        // Keeps the wrap width positive when the view is narrower than the two paddings.
        const int textWidth = qMax(1, width - 2 * Style::kRecordPaddingX);
        const int remark = remarkHeight(index.data(InviteRecordModel::ContentLineRole).toString(), textWidth);
        // Two single lines, the remark and the two gaps between them, inside the padding, plus the
        // strip below the card. With a line height of 20 and a remark of 60, the texts take 100 of
        // it.
        const int height = 2 * Style::kRecordPaddingY + 2 * fm.height() + remark + 2 * Style::kRecordLineGap +
                           Style::kRecordsGap;
        it = m_heights.insert(index.row(), height);
    }
    return {width, *it};
}

void InviteRecordDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Takes off the strip that sizeHint added, which leaves the space between cards.
    const QRect card = option.rect.adjusted(0, 0, 0, -Style::kRecordsGap);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->drawRoundedRect(card, Style::kCardRadius, Style::kCardRadius);
    if (option.state & QStyle::State_HasFocus && m_view && m_view->hasFocus()) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(QColor::fromRgba(Style::kYellowColor), 2));
        // The 2 pixel pen is centred on its path, so moving the path in by 1 keeps the ring inside
        // the card.
        painter->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), Style::kCardRadius, Style::kCardRadius);
    }

    const QRect text = card.adjusted(Style::kRecordPaddingX, Style::kRecordPaddingY, -Style::kRecordPaddingX,
                                     -Style::kRecordPaddingY);
    const QFontMetrics fm(m_font);
    painter->setFont(m_font);
    painter->setPen(QColor::fromRgba(Style::kNearBlackColor));
    int y = text.top();
    // Each call moves y below the line it drew, so the order of the calls is the order on the
    // card.
    const auto oneLine = [&](int role) {
        const QString line = fm.elidedText(index.data(role).toString(), Qt::ElideRight, text.width());
        painter->drawText(QRect(text.left(), y, text.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          line);
        y += fm.height() + Style::kRecordLineGap;
    };
    oneLine(InviteRecordModel::EmailLineRole);

    const QString remark = index.data(InviteRecordModel::ContentLineRole).toString();
    const int remarkHeight = this->remarkHeight(remark, text.width());
    const bool oneRow = remarkHeight <= fm.height();
    QTextOption wrap(oneRow ? Qt::AlignHCenter : Qt::AlignLeft);
    // Breaks inside a word if it must, so a long text without spaces stays within the card.
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    wrap.setTextDirection(Qt::LeftToRight);
    painter->drawText(QRectF(text.left(), y, text.width(), remarkHeight), remark, wrap);
    y += remarkHeight + Style::kRecordLineGap;

    oneLine(InviteRecordModel::TimeLineRole);
    painter->restore();
}
