/*
 * Lays out the product name on the left and the menu button on the right, and forwards the
 * button's click as a signal. The connection state changes colours alone, by replacing both style
 * sheets.
 */
#include "ui/screens/home/LogoBar.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/screens/home/HomeStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

LogoBar::LogoBar(QWidget *parent) : QWidget(parent) {
    setObjectName(u"logoBar"_s);
    setFixedHeight(HomeStyle::kTopBarHeight);
    auto *row = new QHBoxLayout(this);
    // 30 - 10 leaves 20 at each side.
    row->setContentsMargins(HomeStyle::kSideMargin - 10, 0, HomeStyle::kSideMargin - 10, 0);

    m_name = new QLabel(u"NorvelVPN"_s, this);
    m_name->setObjectName(u"logoName"_s);
    m_name->setFont(Fonts::text(HomeStyle::kLogoFontSize, QFont::Black));
    row->addWidget(m_name);
    row->addStretch();

    m_menu = new QPushButton(u"菜单"_s, this);
    m_menu->setObjectName(u"menuButton"_s);
    m_menu->setIcon(Icons::icon(u"menu"_s, HomeStyle::kMenuIconSize, QColor::fromRgba(Style::kYellowColor)));
    m_menu->setIconSize(QSize(HomeStyle::kMenuIconSize, HomeStyle::kMenuIconSize));
    m_menu->setFont(Fonts::text(Style::kBodyFontSize, QFont::Medium));
    m_menu->setFixedHeight(HomeStyle::kMenuButtonHeight);
    m_menu->setCursor(Qt::PointingHandCursor);
    connect(m_menu, &QPushButton::clicked, this, &LogoBar::menuPressed);
    row->addWidget(m_menu);
    // Gives the first style sheets, so it has to come after both the label and the button exist.
    setConnected(false);
}

void LogoBar::setConnected(bool connected) {
    m_name->setStyleSheet(
        u"color: %1;"_s.arg(HomeStyle::css(connected ? Style::kGrayColor : Style::kWhiteColor)));
    const QRgb background = connected ? HomeStyle::kMenuButtonConnected : Style::kDarkSurfaceColor;
    // Each arg() fills the lowest number left, so the calls follow the order of the placeholders.
    // When connected, %1 becomes "rgba(0, 0, 0, 102)"; name() gives the focus colour as "#rrggbb",
    // without alpha.
    m_menu->setStyleSheet(u"QPushButton { background: %1; color: white; border: none; border-radius: %2px;"
                          u" padding: 0 12px; }"
                          u"QPushButton:focus { border: 2px solid %3; }"_s.arg(HomeStyle::css(background))
                              .arg(HomeStyle::kMenuButtonRadius)
                              .arg(QColor::fromRgba(Style::kYellowColor).name()));
}
