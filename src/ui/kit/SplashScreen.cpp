/*
 * Builds the logo row and the text line once, in the constructor, and then reports two moments.
 * The first show starts a single-shot timer whose end becomes timeUp(); the first paint queues
 * firstFramePainted(). A flag for each keeps later shows and repaints from repeating them.
 */
#include "ui/kit/SplashScreen.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Style.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SplashScreen::SplashScreen(int durationMs, QWidget *parent) : QWidget(parent) {
    setObjectName(u"splashScreen"_s);
    // A subclass of QWidget paints its style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#splashScreen { background: white; }"_s);

    auto *logo = new QLabel(this);
    logo->setObjectName(u"splashLogo"_s);
    // A copy of the icon scaled beforehand to twice the logo's width, read as PNG without asking the image
    // plugins: detecting the format would load every one of them before the first frame.
    QImageReader reader(u":/assets/splash-logo.png"_s, "png");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    // The ratio makes the picture kSplashLogoWidth wide in layout units whatever its pixel width:
    // 100 pixels / 50 = 2. An image that failed to load has width 0 and would give a ratio of 0,
    // so it is skipped and the logo stays empty.
    if (!image.isNull())
        image.setDevicePixelRatio(static_cast<qreal>(image.width()) / Style::kSplashLogoWidth);
    logo->setPixmap(QPixmap::fromImage(std::move(image)));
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
    // The style's default spacing would add to the explicit gaps below. The stretches at both ends
    // keep the row centred.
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
    // The time counts from the first show, not from construction; hiding and showing again neither
    // restarts nor prolongs it.
    if (!m_started) {
        m_started = true;
        m_timer.start();
    }
}

void SplashScreen::paintEvent(QPaintEvent *event) {
    QWidget::paintEvent(event);
    if (!m_painted) {
        m_painted = true;
        // Queued: the frame reaches the screen when this paint returns.
        QMetaObject::invokeMethod(this, &SplashScreen::firstFramePainted, Qt::QueuedConnection);
    }
}
