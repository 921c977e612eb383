/*
 * Shows the current mode as a button with an icon, a name and a chevron. It stores what setMode()
 * and setConnected() give it and changes no mode itself; the home screen handles the press.
 * sizeHint() and paintEvent() measure the same name in the same font, so their sums must stay
 * alike.
 */
#include "ui/screens/home/V2rayTypeSelectPage.h"

#include "connection/MyHomePageState.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/screens/home/HomeStyle.h"

#include <QFontMetrics>
#include <QPainter>

using namespace Qt::StringLiterals;

V2rayTypeSelectPage::V2rayTypeSelectPage(QWidget *parent) : Pressable(parent) {
    setObjectName(u"modeButton"_s);
    // The name is the mode shown; the description says what the button is about whatever the mode.
    setAccessibleDescription(u"加速类型"_s);
    setFont(Fonts::text(HomeStyle::kModeFontSize));
    setFixedHeight(HomeStyle::kModeButtonHeight);
    // Comes after the font is set, and gives the button a name before the first refresh.
    setMode(MyHomePageState::kSmartMode);
}

QString V2rayTypeSelectPage::nameOf(int mode) {
    // Any value other than the smart mode reads as the global one.
    return mode == MyHomePageState::kSmartMode ? u"智能代理"_s : u"全局代理"_s;
}

QString V2rayTypeSelectPage::modeName() const {
    return nameOf(m_mode);
}

void V2rayTypeSelectPage::setMode(int mode) {
    m_mode = mode;
    setAccessibleName(modeName());
    // The names can differ in width, so the layout has to ask for the size hint again; a repaint
    // alone would keep the old width.
    updateGeometry();
    update();
}

void V2rayTypeSelectPage::setConnected(bool connected) {
    m_connected = connected;
    update();
}

QSize V2rayTypeSelectPage::sizeHint() const {
    const int text = QFontMetrics(font()).horizontalAdvance(modeName());
    // The extra 24 is free space: the content is centred, which leaves 12 on each side at this
    // width.
    return {HomeStyle::kModeIconSize + HomeStyle::kModeGap + text + HomeStyle::kModeChevronSize + 24,
            HomeStyle::kModeButtonHeight};
}

void V2rayTypeSelectPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = QColor::fromRgba(m_connected ? Style::kGrayColor : Style::kYellowColor);
    const int text = QFontMetrics(font()).horizontalAdvance(modeName());
    const int content = HomeStyle::kModeIconSize + HomeStyle::kModeGap + text + HomeStyle::kModeChevronSize;
    // Centres the content as one block: a width of 200 with 120 of content starts at 40.
    qreal x = (width() - content) / 2.0;
    const qreal mid = height() / 2.0;
    Icons::paint(
        p,
        QRectF(x, mid - HomeStyle::kModeIconSize / 2.0, HomeStyle::kModeIconSize, HomeStyle::kModeIconSize),
        u"vpn_lock"_s, color);
    x += HomeStyle::kModeIconSize + HomeStyle::kModeGap;
    p.setPen(color);
    p.setFont(font());
    p.drawText(QRectF(x, 0, text, height()), Qt::AlignVCenter | Qt::AlignLeft, modeName());
    x += text;
    Icons::paint(p,
                 QRectF(x, mid - HomeStyle::kModeChevronSize / 2.0, HomeStyle::kModeChevronSize,
                        HomeStyle::kModeChevronSize),
                 u"chevron_right"_s, color);
    // The inset of 1 exceeds half the 1.5 pen, so the frame is not cut off at the edge.
    if (hasFocus()) {
        p.setPen(QPen(color, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Style::kFieldRadius, Style::kFieldRadius);
    }
}
