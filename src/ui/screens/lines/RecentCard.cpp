/*
 * Paints one line's card by hand from fields that two setters fill: setLine() prepares the texts
 * and the fault mark, setLook() stores the highlight and connection state. Both ask for a repaint,
 * and paintEvent works from the stored fields, so a card can be given another line at any time.
 * Painting runs from back to front and then down the card, with `y` moving from the flag to the
 * name to the user count.
 */
#include "ui/screens/lines/RecentCard.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Style.h"
#include "ui/screens/lines/FlagImages.h"
#include "ui/screens/lines/LineText.h"
#include "ui/screens/lines/LinesStyle.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace {
constexpr int kFaultyStatus = -1;
}

RecentCard::RecentCard(QWidget *parent) : Pressable(parent) {
    setObjectName(u"recentCard"_s);
}

void RecentCard::setLine(const QJsonObject &line, int index) {
    m_index = index;
    // The full name is kept for the flag lookup, since a cut one would no longer match a bundled
    // flag; the texts below are cut for display. Name "A" and region "B" give "A-B".
    m_flagName = LineText::of(line.value(u"name"_s));
    m_nameLine = LineText::shown(m_flagName) + u'-' + LineText::shown(LineText::of(line.value(u"region"_s)));
    m_countLine = u" [ "_s + LineText::shown(LineText::of(line.value(u"userCount"_s))) + u"人正在连接 ]"_s;
    const QJsonValue status = line.value(u"status"_s);
    // Only a JSON number counts: the text "-1" or a missing status leaves the line unmarked.
    m_faulty = status.isDouble() && status.toDouble() == kFaultyStatus;
    setAccessibleName(m_nameLine);
    setAccessibleDescription(m_countLine.trimmed() + (m_faulty ? u" 异常"_s : QString()));
    update();
}

void RecentCard::setLook(bool highlighted, bool connected) {
    // Rebinding the row calls this for cards whose look has not changed, and they are spared the
    // repaint here.
    if (highlighted == m_highlighted && connected == m_connected)
        return;
    m_highlighted = highlighted;
    m_connected = connected;
    update();
}

void RecentCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = LinesStyle::kCardRadius;
    const int lift = m_connected && m_highlighted ? LinesStyle::kCardElevation : 0;
    // The raised card shrinks to leave room for its shadow inside the widget: with a lift of 3,
    // 170 by 108 becomes 164 by 102, with 3 free on either side and 6 below.
    QRectF card = QRectF(rect()).adjusted(lift, 0, -lift, -2 * lift);

    QColor ground;
    QColor nameColor;
    if (m_connected) {
        ground = m_highlighted ? QColor::fromRgba(Style::kWhiteColor)
                               : QColor(0, 0, 0, LinesStyle::kCardFlatAlpha);
        nameColor = QColor::fromRgba(m_highlighted ? Style::kBlackColor : Style::kGrayColor);
    } else {
        ground = QColor::fromRgba(m_highlighted ? Style::kGrey500Color : Style::kDarkSurfaceColor);
        nameColor = QColor::fromRgba(Style::kWhiteColor);
    }
    p.setPen(Qt::NoPen);
    if (lift > 0) {
        // A soft shadow below the raised card.
        for (int i = lift; i > 0; --i) {
            // The widest and faintest layer comes first. For a lift of 3 the alphas are 14, 28 and
            // 42 at offsets of 3, 2 and 1 downwards; the first layer is 1.5 wider on either side,
            // which still fits the room left above.
            p.setBrush(QColor(0, 0, 0, 14 * (lift - i + 1)));
            p.drawRoundedRect(card.translated(0, i).adjusted(-i / 2.0, 0, i / 2.0, 0), radius, radius);
        }
    }
    p.setBrush(ground);
    p.drawRoundedRect(card, radius, radius);
    if (hasFocus()) {
        p.setPen(QPen(QColor::fromRgba(Style::kAmberColor), LinesStyle::kFocusRingWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(card.adjusted(1, 1, -1, -1), radius, radius);
        p.setPen(Qt::NoPen);
    }

    const QRectF inner = card.adjusted(LinesStyle::kCardPaddingX, LinesStyle::kCardPaddingY,
                                       -LinesStyle::kCardPaddingX, -LinesStyle::kCardPaddingY);
    qreal y = inner.top();
    const QSizeF flagSize(LinesStyle::kCardFlagWidth, LinesStyle::kCardFlagHeight);
    // The pixmap is fetched at whole logical pixels, 50 by 34 for 50 by 33.57, and drawn into the
    // exact size. The source rectangle is in the pixmap's own pixels, so it covers the whole image
    // at any ratio.
    const QPixmap flag = FlagImages::flag(m_flagName, flagSize.toSize(), devicePixelRatioF());
    p.drawPixmap(QRectF(QPointF(inner.left(), y), flagSize), flag, QRectF(flag.rect()));
    if (m_faulty) {
        p.setFont(Fonts::text(LinesStyle::kCardNameFontSize, QFont::Bold));
        p.setPen(QColor::fromRgba(Style::kRedColor));
        p.drawText(QRectF(inner.left() + flagSize.width() + LinesStyle::kCardFlagGap, y,
                          inner.width() - flagSize.width() - LinesStyle::kCardFlagGap, flagSize.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, u"异常"_s);
    }
    y += flagSize.height() + LinesStyle::kCardPaddingY / 2.0;

    const QFont nameFont = Fonts::text(LinesStyle::kCardNameFontSize, QFont::Bold);
    p.setFont(nameFont);
    p.setPen(nameColor);
    const qreal nameHeight = QFontMetricsF(nameFont).height();
    p.drawText(QRectF(inner.left(), y, inner.width(), nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(nameFont).elidedText(m_nameLine, Qt::ElideRight, inner.width()));
    y += nameHeight + 2;

    QColor countColor = QColor::fromRgba(Style::kAmberColor);
    int countWeight = QFont::Medium;
    qreal x = inner.left();
    const QFont probe = Fonts::text(LinesStyle::kCardCountFontSize);
    // The line is at least as tall as the check icon, so icon and text centre on the same height.
    const qreal countHeight = std::max<qreal>(QFontMetricsF(probe).height(), LinesStyle::kCardCheckIconSize);
    if (m_connected && m_highlighted) {
        countColor = QColor::fromRgba(Style::kGreenColor);
        countWeight = QFont::Bold;
        const qreal icon = LinesStyle::kCardCheckIconSize;
        Icons::paint(p, QRectF(x, y + (countHeight - icon) / 2, icon, icon), u"check_circle"_s, countColor);
        // The text starts right at the icon's edge; the leading space in m_countLine makes the
        // gap.
        x += icon;
    } else if (m_connected) {
        countColor = QColor::fromRgba(Style::kBlackColor);
    }
    const QFont countFont = Fonts::text(LinesStyle::kCardCountFontSize, countWeight);
    p.setFont(countFont);
    p.setPen(countColor);
    p.drawText(QRectF(x, y, inner.right() - x, countHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(countFont).elidedText(m_countLine, Qt::ElideRight, inner.right() - x));
}
