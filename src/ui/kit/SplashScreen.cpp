#include "SplashScreen.h"

#include "Fonts.h"
#include "Style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SplashScreen::SplashScreen(int durationMs, QWidget *parent) : QWidget(parent) {
    setObjectName(u"splashScreen"_s);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#splashScreen { background: white; }"_s);

    auto *logo = new QLabel(this);
    logo->setObjectName(u"splashLogo"_s);
    const qreal dpr = 2.0;
    QPixmap pm =
        QPixmap(u":/assets/icon.png"_s)
            .scaledToWidth(static_cast<int>(Style::kSplashLogoWidth * dpr), Qt::SmoothTransformation);
    pm.setDevicePixelRatio(dpr);
    logo->setPixmap(pm);
    logo->setAccessibleName(u"Norvel"_s);

    auto makeLabel = [this](const QString &text, const QString &name, const QFont &font, QRgb color) {
        auto *label = new QLabel(text, this);
        label->setObjectName(name);
        label->setFont(font);
        label->setStyleSheet(u"color: %1;"_s.arg(QColor::fromRgba(color).name()));
        return label;
    };
    QLabel *name = makeLabel(u"Norvel"_s, u"splashName"_s,
                             Fonts::display(Style::kSplashNameFontSize, QFont::Bold), Style::kBlackColor);
    QLabel *vpn = makeLabel(u"VPN"_s, u"splashVpn"_s, Fonts::display(Style::kSplashVpnFontSize, QFont::Bold),
                            Style::kBlackColor);
    QLabel *loading = makeLabel(u"正在加载服务器线路信息."_s, u"splashText"_s,
                                Fonts::text(Style::kSplashTextFontSize), Style::kGrey500Color);
    loading->setAlignment(Qt::AlignCenter);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addStretch();
    row->addWidget(logo, 0, Qt::AlignVCenter);
    row->addSpacing(Style::kSplashLogoGap);
    row->addWidget(name, 0, Qt::AlignVCenter);
    row->addSpacing(Style::kSplashNameGap);
    row->addWidget(vpn, 0, Qt::AlignVCenter);
    row->addStretch();

    auto *column = new QVBoxLayout(this);
    column->addStretch();
    column->addLayout(row);
    column->addSpacing(Style::kSplashTextGap);
    column->addWidget(loading);
    column->addStretch();

    m_timer.setSingleShot(true);
    m_timer.setInterval(durationMs);
    connect(&m_timer, &QTimer::timeout, this, &SplashScreen::timeUp);
}

void SplashScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        m_timer.start();
    }
}
