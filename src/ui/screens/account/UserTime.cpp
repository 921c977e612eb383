/*
 * Shows an account's due date and traffic on a card and starts the two purchases. The first
 * showEvent() or the refresh button calls getTime(), whose successful answer starts getLl(); the
 * answers land in text fields, and refresh() redraws texts and colours from these and m_connected.
 * resetLl() goes another way: it fetches the price, askReset() has it confirmed, and only then is
 * an order started. An expired session in any of the three replies ends in showExpiredLogin(). An
 * event filter on the window keeps the card's width in step.
 */
#include "ui/screens/account/UserTime.h"

#include "core/api/HttpUtils.h"
#include "core/common/AppCommon.h"
#include "core/common/DebugLog.h"
#include "core/common/RecordText.h"
#include "core/common/UserFeedback.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/IconButton.h"
#include "ui/kit/MessageDialog.h"
#include "ui/kit/Style.h"
#include "ui/screens/account/TrafficRecord.h"
#include "ui/screens/store/OrderHandOff.h"
#include "ui/screens/store/VPNPackagePage.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int kHeadingFontSize = 14;
constexpr int kProductFontSize = 13;
constexpr int kStatusFontSize = 12;
constexpr int kTrafficFontSize = 10;
constexpr int kRechargeFontSize = 12;
constexpr int kShadowBlur = 2 * Style::kAccountCardElevation;
// ARGB: an alpha of 0x40 is 64 of 255, black at about a quarter strength.
constexpr QRgb kShadowColor = 0x40000000;

void setTextColor(QWidget *widget, QRgb color) {
    QPalette palette = widget->palette();
    // Labels draw with WindowText and buttons with ButtonText; setting both lets one helper serve
    // either.
    palette.setColor(QPalette::WindowText, QColor::fromRgba(color));
    palette.setColor(QPalette::ButtonText, QColor::fromRgba(color));
    widget->setPalette(palette);
}
} // namespace

// Members are built in the order the header declares them, not the order here. m_column and m_card
// are parents of later ones and must stay declared before them.
UserTime::UserTime(QWidget *parent)
    : QWidget(parent), m_column(new QWidget(this)), m_heading(new QLabel(u"我的时长"_s, m_column)),
      m_refresh(new IconButton(u"refresh"_s, u"刷新"_s, Style::kAccountRefreshIconSize, m_column)),
      m_resetLink(new QPushButton(u"重置流量"_s, m_column)), m_card(new QFrame(m_column)),
      m_shadow(new QGraphicsDropShadowEffect(m_card)), m_product(new QLabel(u"国际加速器"_s, m_card)),
      m_status(new ElidedLabel(m_card)), m_bar(new QFrame(m_card)), m_traffic(new ElidedLabel(m_card)),
      m_recharge(new QPushButton(u"充值"_s, m_card)) {
    setObjectName(u"userTime"_s);
    m_refresh->setObjectName(u"refreshIcon"_s);

    m_heading->setObjectName(u"accountHeading"_s);
    m_heading->setFont(Fonts::text(kHeadingFontSize, QFont::Bold));
    // One press refreshes both lines, since getTime() goes on to getLl().
    connect(m_refresh, &Pressable::pressed, this, &UserTime::getTime);
    m_resetLink->setObjectName(u"resetTrafficLink"_s);
    m_resetLink->setCursor(Qt::PointingHandCursor);
    m_resetLink->setFlat(true);
    QFont linkFont = Fonts::text(Style::kSmallFontSize);
    linkFont.setUnderline(true);
    m_resetLink->setFont(linkFont);
    connect(m_resetLink, &QPushButton::clicked, this, &UserTime::resetLl);

    auto *headingRow = new QHBoxLayout;
    headingRow->setContentsMargins(0, 0, 0, 0);
    headingRow->setSpacing(4);
    headingRow->addWidget(m_heading);
    headingRow->addWidget(m_refresh);
    headingRow->addStretch();
    headingRow->addWidget(m_resetLink);

    m_card->setObjectName(u"accountCard"_s);
    m_card->setFixedHeight(Style::kAccountCardHeight);
    m_shadow->setBlurRadius(kShadowBlur);
    m_shadow->setOffset(0, Style::kAccountCardElevation / 2.0);
    m_shadow->setColor(QColor::fromRgba(kShadowColor));
    m_card->setGraphicsEffect(m_shadow);

    m_product->setFont(Fonts::text(kProductFontSize, QFont::Bold));
    m_status->setObjectName(u"statusLine"_s);
    m_status->setFont(Fonts::text(kStatusFontSize, QFont::Bold));
    m_status->setAccessibleDescription(u"账号状态"_s);
    m_bar->setFixedSize(Style::kAccountBarWidth, Style::kAccountBarHeight);
    m_bar->setStyleSheet(u"background: %1; border-radius: %2px;"_s.arg(
        QColor::fromRgba(Style::kYellowColor).name(), QString::number(Style::kAccountBarHeight / 2)));
    m_traffic->setObjectName(u"trafficLine"_s);
    m_traffic->setFont(Fonts::text(kTrafficFontSize, QFont::Bold));
    m_traffic->setAccessibleDescription(u"流量"_s);

    m_recharge->setObjectName(u"rechargeButton"_s);
    m_recharge->setCursor(Qt::PointingHandCursor);
    m_recharge->setFixedSize(Style::kAccountButtonWidth, Style::kAccountButtonHeight);
    m_recharge->setFont(Fonts::text(kRechargeFontSize, QFont::Black));
    m_recharge->setStyleSheet(u"QPushButton { background: %1; color: %2; border: none; border-radius: %3px; }"
                              "QPushButton:pressed { background: %4; }"_s
                                  .arg(QColor::fromRgba(Style::kYellowColor).name(),
                                       QColor::fromRgba(Style::kNearBlackColor).name())
                                  .arg(Style::kAccountButtonHeight / 2)
                                  .arg(QColor::fromRgba(Style::kYellowColor).darker(110).name()));
    connect(m_recharge, &QPushButton::clicked, this, [this] { VPNPackagePage::openSheet(this); });

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_product);
    texts->addWidget(m_status);
    texts->addStretch();
    texts->addWidget(m_bar);
    texts->addWidget(m_traffic);
    auto *cardRow = new QHBoxLayout(m_card);
    cardRow->setContentsMargins(Style::kAccountCardPaddingX, Style::kAccountCardPaddingY,
                                Style::kAccountCardPaddingX, Style::kAccountCardPaddingY);
    cardRow->addLayout(texts, 1);
    cardRow->addWidget(m_recharge, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Style::kAccountCardGap);
    column->addLayout(headingRow);
    column->addWidget(m_card);

    // The stretches on both sides centre the column, whose width is fixed, in however wide a
    // panel.
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch();
    outer->addWidget(m_column);
    outer->addStretch();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A starting width only; followWindowWidth() replaces it once the panel is shown in a window.
    m_column->setFixedWidth(Style::kWindowWidth - Style::kAccountCardSideSpace);

    // Comes last, as it needs the widgets built above; the card then shows placeholder texts until
    // the first answer.
    refresh();
}

void UserTime::setConnected(bool connected) {
    m_connected = connected;
    refresh();
}

void UserTime::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Done here and not in the constructor, because only now does window() lead to the window the
    // panel ended up in.
    followWindowWidth();
    // Only the first show fetches; later ones keep the figures until getTime() is called again.
    if (!m_started) {
        m_started = true;
        getTime();
    }
}

bool UserTime::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        followWindowWidth();
    return QWidget::eventFilter(watched, event);
}

// The card is as wide as the window less 60, however wide the home screen makes the panel.
void UserTime::followWindowWidth() {
    QWidget *top = window();
    // A panel that is its own window has nothing to follow. When it has moved to another window,
    // the filter moves along, so the old window's resizes no longer count.
    if (top != this && top != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = top;
        top->installEventFilter(this);
    }
    // qMax keeps the width from going negative in a window narrower than the side space.
    if (top != this)
        m_column->setFixedWidth(qMax(0, top->width() - Style::kAccountCardSideSpace));
}

void UserTime::getTime() {
    // Pressing refresh twice sends fetches 1 and 2; when answer 1 arrives, m_timeFetch is 2 and
    // the answer is dropped, even if it comes last.
    const int fetch = ++m_timeFetch;
    HttpUtils::instance().get(u"/ssr-user/dueDateTime"_s, this, [this, fetch](const BaseResponse &res) {
        if (fetch != m_timeFetch)
            return;
        if (AppCommon::sessionExpired(res)) {
            showExpiredLogin();
            return;
        }
        // A failed refresh stays silent and leaves the earlier texts on the card.
        if (res.statusCode != 200)
            return;
        // Sent only after a good answer, so that a failed or expired first request does not cause
        // a second.
        getLl();
        m_dueText = readAccountText(res.data);
        refresh();
    });
}

void UserTime::getLl() {
    // Counted apart from m_timeFetch, so a new due-date request alone does not discard a traffic
    // answer already on its way.
    const int fetch = ++m_llFetch;
    HttpUtils::instance().get(u"/ssr-user/getTraffic"_s, this, [this, fetch](const BaseResponse &res) {
        if (fetch != m_llFetch)
            return;
        if (AppCommon::sessionExpired(res)) {
            showExpiredLogin();
            return;
        }
        if (res.statusCode != 200)
            return;
        const TrafficRecord traffic = readTrafficRecord(res.data);
        m_used = traffic.used;
        m_total = traffic.total;
        m_resetDay = traffic.resetDay;
        refresh();
    });
}

void UserTime::resetLl() {
    HttpUtils::instance().get(u"/ssr-pay-order/getResetLlAmount"_s, this, [this](const BaseResponse &res) {
        if (AppCommon::sessionExpired(res)) {
            showExpiredLogin();
            return;
        }
        // Nobody is asked to pay an amount the client does not know.
        const QString failed = u"获取价格失败，请稍后再试"_s;
        if (res.statusCode != 200) {
            AppCommon::showFailure(res, failed);
            return;
        }
        const std::optional<QString> price = readResetPrice(res.data);
        // A 200 reply can still lack a price; it then gets the same message as a failed request.
        if (!price) {
            UserFeedback::current()->showError(failed);
            return;
        }
        askReset(*price);
    });
}

void UserTime::askReset(const QString &amount) {
    // The amount is only logged and shown; the order is started from the goods id, without it.
    DebugLog::write(u"申请重置流量，费用>>>"_s + amount);
    // The dialog wraps its whole message; a price of a megabyte would freeze the window.
    AppCommon::confirm(this, u"重置流量需要支付"_s + displayText(amount) + u"元，确认要重置吗？"_s,
                       [this] { OrderHandOff::start(this, OrderHandOff::kTrafficResetGoodsId); });
}

// Unlike the shared result handler this keeps the stored token: only the screens change, the one way
// every expired session takes.
void UserTime::showExpiredLogin() {
    // m_expiredDialog is a QPointer, so this guard opens again once the dialog is destroyed.
    if (m_expiredDialog)
        return; // the due date and the traffic may both answer 440
    m_expiredDialog = MessageDialog::notice(this, u":/assets/imgs/dialog/error.png"_s, u"登录信息已过期"_s,
                                            QString(), u"确定"_s, [] { AppCommon::endSession(); });
}

QString UserTime::statusLine() const {
    // Matches this exact text; anything else is taken as a due date and put into the sentence, so
    // before the first answer the line reads 获取中...后到期，0天后重置流量.
    if (m_dueText == u"已过期"_s)
        return u"已过期，请充值后使用！"_s;
    return m_dueText + u"后到期，"_s + m_resetDay + u"天后重置流量"_s;
}

QString UserTime::trafficLine() const {
    // Joined as text without parsing; a figure the service left out leaves a gap before GB.
    return u"已用 "_s + m_used + u" GB / 总计 "_s + m_total + u" GB"_s;
}

void UserTime::refresh() {
    m_status->setServiceText(statusLine());
    m_traffic->setServiceText(trafficLine());

    const QRgb heading = m_connected ? Style::kGrayColor : Style::kAccountMutedColor;
    setTextColor(m_heading, heading);
    m_refresh->setColor(QColor::fromRgba(heading));
    m_resetLink->setStyleSheet(
        u"QPushButton { border: none; background: transparent; color: %1; padding: 0; }"_s.arg(
            QColor::fromRgba(heading).name()));

    // The id selector keeps the background and radius from spreading to the widgets inside the
    // card.
    m_card->setStyleSheet(u"#accountCard { background: %1; border-radius: %2px; }"_s.arg(
        QColor::fromRgba(m_connected ? Style::kWhiteColor : Style::kDarkSurfaceColor).name(),
        QString::number(Style::kCardRadius)));
    // Connected means a white card with a shadow and dark text; otherwise the card is dark and
    // flat, with light text.
    m_shadow->setEnabled(m_connected);
    const QRgb text = m_connected ? Style::kBlackColor : Style::kWhiteColor;
    setTextColor(m_product, text);
    setTextColor(m_traffic, text);
    setTextColor(m_status, m_connected ? Style::kBlackColor : Style::kYellowColor);
}
