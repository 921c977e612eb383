/*
 * Paints a row with the current region, shown while connected, and answers a press with a toast
 * instead of an action. Turning connected puts the default region back and asks storage for the
 * saved one, which replaces it through a callback. Region and moved port are the changing parts of
 * the text; their setters renew the accessible name along with the painting, so both say the same.
 */
#include "ui/screens/home/ConnectionStats.h"

#include "connection/MyHomePageState.h"
#include "core/common/AppCommon.h"
#include "core/common/UserFeedback.h"
#include "core/store/StoreKeys.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/screens/home/HomeStyle.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

ConnectionStats::ConnectionStats(QWidget *parent) : Pressable(parent) {
    setObjectName(u"connectionStats"_s);
    // The name is the row's text, which changes with the line; the description stays.
    setAccessibleDescription(u"加速状态"_s);
    setFont(Fonts::text(HomeStyle::kRowFontSize, QFont::Bold));
    setFixedHeight(HomeStyle::kRowHeight);
    // m_region already holds this value; the call is here for the accessible name, which would
    // otherwise stay unset.
    setRegion(kDefaultRegion);
    connect(this, &Pressable::pressed, this, [] { UserFeedback::current()->showInfo(kRefusalToast); });
}

void ConnectionStats::setConnected(bool connected) {
    // Compared before m_connected is overwritten, so a repeated true neither resets the region nor
    // reads storage again.
    const bool turnedOn = connected && !m_connected;
    m_connected = connected;
    setVisible(connected);
    if (turnedOn)
        initRegion();
}

void ConnectionStats::initRegion() {
    // The default goes in first, so a region from an earlier connection does not linger when
    // storage has none to give.
    setRegion(kDefaultRegion);
    AppCommon::getStorage(StoreKeys::kDefRegion, this, [this](std::optional<QString> region) {
        if (region)
            setRegion(*region);
    });
}

QString ConnectionStats::text() const {
    return u" "_s + m_region + u" 加速中..."_s;
}

QString ConnectionStats::portNote() const {
    // Port 0 stands for "not moved" and gives an empty note.
    return m_movedPort ? MyHomePageState::kMovedPortNote.arg(m_movedPort) : QString();
}

void ConnectionStats::setMovedPort(quint16 port) {
    if (port == m_movedPort)
        return;
    m_movedPort = port;
    setAccessibleName(m_movedPort ? text() + u"，"_s + portNote() : text());
    update();
}

void ConnectionStats::setRegion(const QString &region) {
    m_region = region;
    setAccessibleName(m_movedPort ? text() + u"，"_s + portNote() : text());
    update();
}

void ConnectionStats::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), HomeStyle::kRowRadius, HomeStyle::kRowRadius);
    p.fillPath(card, Qt::white);
    if (hasFocus()) {
        p.setPen(QPen(QColor::fromRgba(Style::kGrayColor), 2));
        p.drawPath(card);
    }
    const qreal mid = height() / 2.0;
    const int icon = HomeStyle::kRowIconSize;
    qreal x = HomeStyle::kRowPadding;
    Icons::paint(p, QRectF(x, mid - icon / 2.0, icon, icon), u"vpn_key"_s,
                 QColor::fromRgba(Style::kGreenColor));
    x += icon + HomeStyle::kRowGap;
    // Both ends reserve padding, icon and gap, 16 + 24 + 5 = 45, so a row 300 wide leaves 210 for
    // text. A note 80 wide then takes 85 with its gap, leaving 125 for the region.
    qreal textWidth = width() - x - HomeStyle::kRowPadding - icon - HomeStyle::kRowGap;
    // The note keeps its place; the region gives way.
    if (m_movedPort) {
        const QFont noteFont = Fonts::text(HomeStyle::kRowNoteFontSize);
        const qreal noteWidth = QFontMetricsF(noteFont).horizontalAdvance(portNote());
        p.setFont(noteFont);
        p.setPen(QColor::fromRgba(Style::kInfoColor));
        p.drawText(QRectF(x + textWidth - noteWidth, 0, noteWidth, height()),
                   Qt::AlignVCenter | Qt::AlignRight, portNote());
        textWidth -= noteWidth + HomeStyle::kRowGap;
    }
    p.setPen(QColor::fromRgba(Style::kNearBlackColor));
    p.setFont(font());
    // The note can use up a narrow row, so the width for eliding is held at zero or more.
    p.drawText(QRectF(x, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(text(), Qt::ElideRight, qMax(0, int(textWidth))));
    Icons::paint(p, QRectF(width() - HomeStyle::kRowPadding - icon, mid - icon / 2.0, icon, icon),
                 u"chevron_right"_s, QColor::fromRgba(Style::kNearBlackColor));
}
