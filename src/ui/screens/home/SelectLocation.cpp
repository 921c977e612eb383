/*
 * Paints the row that leads to the line list and decides at each press whether to open it. The
 * home screen sets two flags from the connection: one hides the row, the other leaves it visible
 * but makes a press show a refusal. The card, icons and text are drawn by hand from left to right.
 */
#include "ui/screens/home/SelectLocation.h"

#include "core/common/UserFeedback.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Navigator.h"
#include "ui/screens/home/ConnectionStats.h"
#include "ui/screens/home/HomeStyle.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

SelectLocation::SelectLocation(QWidget *parent) : Pressable(parent) {
    setObjectName(u"selectLocation"_s);
    setAccessibleName(kText);
    setFont(Fonts::text(HomeStyle::kRowFontSize, QFont::Bold));
    setFixedHeight(HomeStyle::kRowHeight);
    // The effect has no spread: the glow is drawn a little wider than written, and reads the same.
    auto *glow = new QGraphicsDropShadowEffect(this);
    glow->setColor(QColor::fromRgba(HomeStyle::kLineRowGlowColor));
    glow->setBlurRadius(HomeStyle::kGlowBlur);
    glow->setOffset(0, HomeStyle::kGlowOffsetY);
    setGraphicsEffect(glow);
    connect(this, &Pressable::pressed, this, [this] {
        // The row is not disabled during a connect, so the press still arrives and the user is
        // told why nothing opens.
        if (m_connecting) {
            UserFeedback::current()->showInfo(ConnectionStats::kRefusalToast);
            return;
        }
        if (Navigator *navigator = Navigator::of(this))
            navigator->pushNamed(kRoute);
    });
}

void SelectLocation::setConnected(bool connected) {
    // A hidden row gives up its place in the layout, so the rows around it close up.
    setVisible(!connected);
}

void SelectLocation::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), HomeStyle::kRowRadius, HomeStyle::kRowRadius);
    p.fillPath(card, QColor::fromRgba(HomeStyle::kLineRowColor));
    const QColor ink = QColor::fromRgba(Style::kNearBlackColor);
    if (hasFocus()) {
        p.setPen(QPen(ink, 2));
        p.drawPath(card);
    }
    const qreal mid = height() / 2.0;
    const int icon = HomeStyle::kRowIconSize;
    qreal x = HomeStyle::kRowPadding;
    Icons::paint(p, QRectF(x, mid - icon / 2.0, icon, icon), u"cloud_upload"_s, ink);
    x += icon + HomeStyle::kRowGap;
    p.setPen(ink);
    p.setFont(font());
    // The text stops where the chevron begins. With a width of 300, x at 48, an icon of 24 and a
    // padding of 16, it gets 212 and ends at 260, which is also 300 - 16 - 24.
    p.drawText(QRectF(x, 0, width() - x - icon - HomeStyle::kRowPadding, height()),
               Qt::AlignVCenter | Qt::AlignLeft, kText);
    Icons::paint(p, QRectF(width() - HomeStyle::kRowPadding - icon, mid - icon / 2.0, icon, icon),
                 u"chevron_right"_s, ink);
}
