/*
 * Offers up to three packages as cards and orders the selected one. The constructor builds the
 * widgets and shows a first state without packages; the first show event requests the list. The
 * answer fills `m_goods` and the amount, and a press on a card changes the selection and the
 * amount. Both paths end in `refresh`, which rewrites the cards and the button's text from the
 * members, so a change to those members shows only after that call.
 */
#include "ui/screens/store/VPNPackagePage.h"

#include "core/api/HttpUtils.h"
#include "core/common/AppCommon.h"
#include "core/common/RecordText.h"
#include "core/common/UserFeedback.h"
#include "ui/kit/BottomSheet.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Style.h"
#include "ui/screens/store/OrderHandOff.h"
#include "ui/screens/store/PackageCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int kHeaderIconSize = 16;
constexpr int kSloganIconSize = 18;
constexpr int kTitleFontSize = 18;
constexpr int kSloganFontSize = 14;
constexpr int kNoteFontSize = 12;
constexpr int kBuyFontSize = 16;

QLabel *textLabel(const QString &text, int size, int weight, QRgb color, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setFont(Fonts::text(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(color));
    label->setPalette(palette);
    return label;
}

QLabel *iconLabel(const QString &name, int size, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setPixmap(Icons::pixmap(name, size, QColor::fromRgba(Style::kPackageGoldColor)));
    label->setFixedSize(size, size);
    return label;
}
} // namespace

VPNPackagePage::VPNPackagePage(QWidget *parent) : QWidget(parent), m_buyButton(new QPushButton(this)) {
    setObjectName(u"vpnPackagePage"_s);
    // A QWidget subclass needs this attribute for its style sheet background to be painted.
    setAttribute(Qt::WA_StyledBackground);
    // The rule names this object, so the white background does not spread to the child widgets.
    setStyleSheet(u"#vpnPackagePage { background: white; }"_s);

    auto *column = new QVBoxLayout(this);
    const int m = Style::kPackageMargin;
    column->setContentsMargins(m, m, m, m);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(iconLabel(u"workspace_premium"_s, kHeaderIconSize, this));
    header->addWidget(textLabel(u"Norvel加速器会员套餐"_s, Style::kSmallFontSize, QFont::Normal,
                                Style::kPackageHeaderGreyColor, this));
    header->addStretch();
    column->addLayout(header);
    column->addWidget(textLabel(u"Norvel会员SVIP"_s, kTitleFontSize, QFont::Bold, Style::kBlackColor, this));

    auto *slogan = new QHBoxLayout;
    slogan->setSpacing(6);
    slogan->addStretch();
    slogan->addWidget(iconLabel(u"account_balance_wallet"_s, kSloganIconSize, this));
    slogan->addWidget(textLabel(u"专线高速代理，流量每月自动重置！"_s, kSloganFontSize, QFont::Normal,
                                Style::kPackageGoldColor, this));
    slogan->addStretch();
    column->addLayout(slogan);

    auto *cards = new QHBoxLayout;
    cards->setSpacing(0);
    // This stretch and the one after each card share the spare width, giving four equal gaps
    // around three cards.
    cards->addStretch();
    for (int i = 0; i < kCardCount; ++i) {
        auto *card = new PackageCard(i, this);
        // The position is captured by value, so each card reports its own index after the loop has
        // ended.
        connect(card, &PackageCard::pressed, this, [this, i] { selectCard(i); });
        m_cards.append(card);
        cards->addWidget(card);
        cards->addStretch();
    }
    column->addLayout(cards);

    column->addWidget(textLabel(u"对接第三方支付平台存在7%左右手续费"_s, kNoteFontSize, QFont::Bold,
                                Style::kPackageHeaderGreyColor, this));

    m_buyButton->setObjectName(u"buyButton"_s);
    m_buyButton->setFont(Fonts::text(kBuyFontSize, QFont::Bold));
    m_buyButton->setFixedHeight(Style::kButtonHeight);
    // Ignoring the text's width lets the button fill the row, and a long amount cannot force the
    // page wider.
    m_buyButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_buyButton->setCursor(Qt::PointingHandCursor);
    // Each `arg` call fills the lowest markers still open: the pair of strings takes %1 and %2,
    // then the radius takes %3 and the pressed shade %4. The calls must keep this order.
    m_buyButton->setStyleSheet(
        u"QPushButton { background: %1; color: %2; border: none; border-radius: %3px; }"
        "QPushButton:pressed { background: %4; }"_s
            .arg(QColor::fromRgba(Style::kPackageButtonColor).name(),
                 QColor::fromRgba(Style::kPackageBrownColor).name())
            .arg(Style::kButtonHeight / 2)
            .arg(QColor::fromRgba(Style::kPackageButtonColor).darker(110).name()));
    connect(m_buyButton, &QPushButton::clicked, this, &VPNPackagePage::buy);
    column->addWidget(m_buyButton);
    column->addStretch();

    // Comes last because it needs the cards and the button to exist.
    refresh();
}

void VPNPackagePage::openSheet(QWidget *from) {
    BottomSheet::open(from, new VPNPackagePage, Style::kPackageSheetHeight);
}

void VPNPackagePage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The request starts with the first show, so a page that is never shown sends none, and hiding
    // and showing it again does not repeat the request.
    if (!m_started) {
        m_started = true;
        initGoods();
    }
}

void VPNPackagePage::initGoods() {
    UserFeedback::current()->showLoading(u"正在获取商品信息"_s);
    HttpUtils::instance().get(u"/ssr-pay-order/goodList"_s, this, [this](const BaseResponse &res) {
        // The page keeps its first state after a failure; the user learns that the packages could not be
        // had, rather than take that state for what is on sale.
        if (res.statusCode != 200) {
            AppCommon::showFailure(res);
            return;
        }
        // An empty list leaves `m_loaded` false and the page in its first state. It must also
        // return before `constFirst` below, which needs at least one entry.
        if (res.dataList.isEmpty())
            return;
        // Cleared first, so that a repeated call replaces the packages instead of adding to them.
        m_goods.clear();
        // A list of five keeps its first three; a list of two fills two cards and leaves the third
        // without a package.
        for (qsizetype i = 0; i < res.dataList.size() && i < kCardCount; ++i)
            m_goods.append(readPackageRecord(res.dataList.at(i)));
        m_loaded = true;
        // Until the first list arrives `selectCard` refuses every index, so the selection is still
        // 0 and this amount belongs to the selected card.
        m_payAmount = m_goods.constFirst().amount;
        refresh();
    });
}

void VPNPackagePage::selectCard(int index) {
    // A card without a package never changes the selection or the amount.
    if (index < 0 || index >= m_goods.size())
        return;
    // Index and amount change together, so the button names the price of the card that is marked.
    m_selectedIndex = index;
    m_payAmount = m_goods.at(index).amount;
    refresh();
}

void VPNPackagePage::buy() {
    // The goods id is the position plus one, not a value from the record: the third card, at
    // position 2, orders id 3. The list must therefore arrive in id order.
    OrderHandOff::start(this, m_selectedIndex + 1);
}

void VPNPackagePage::refresh() {
    for (int i = 0; i < kCardCount; ++i) {
        PackageCard *card = m_cards.at(i);
        // A position past the end of the list gets no package, and `m_loaded` tells the card
        // whether it is still waiting or has been left out.
        card->setPackage(i < m_goods.size() ? std::optional(m_goods.at(i)) : std::nullopt, m_loaded);
        card->setSelected(i == m_selectedIndex);
    }
    m_buyButton->setText(u"立即以"_s + displayText(m_payAmount) + u"元充值"_s);
}
