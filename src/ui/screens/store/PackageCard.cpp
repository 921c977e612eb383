/*
 * Builds a fixed-size pressable card out of labels and paints its frame and badge plate by hand
 * beneath them. The constructor arranges the labels once and ends in `setPackage` without a
 * package, so a new card starts blank and disabled. `setPackage` and `setSelected` each store
 * their own state and ask for a repaint, so they may be called in either order. `paintEvent` then
 * picks the colours from the selection and the position, and leaves the plate out for a missing
 * package.
 */
#include "ui/screens/store/PackageCard.h"

#include "core/common/RecordText.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Style.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int kCardPadding = 8;
constexpr int kCurrencyFontSize = 16;
constexpr int kNameFontSize = 16;
constexpr int kBadgeFontSize = 10;
constexpr int kBadgeTextPadding = 8;
// Positions count from 0, so this is the third card.
constexpr int kLastCard = 2;

// Changes a copy of the label's palette and sets it back, so that roles other than the text colour
// keep their values.
void setTextColor(QLabel *label, QRgb color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(color));
    label->setPalette(palette);
}
} // namespace

PackageCard::PackageCard(int position, QWidget *parent)
    : Pressable(parent), m_position(position), m_name(new ElidedLabel(this)),
      m_currency(new QLabel(u"¥"_s, this)), m_amount(new ElidedLabel(this)), m_badge(new ElidedLabel(this)) {
    setObjectName(u"packageCard%1"_s.arg(position));
    setFixedSize(Style::kPackageCardWidth, Style::kPackageCardHeight);

    m_name->setObjectName(u"packageName"_s);
    m_name->setFont(Fonts::text(kNameFontSize, QFont::Bold));
    m_name->setAlignment(Qt::AlignCenter);
    setTextColor(m_name, Style::kBlackColor);

    m_currency->setObjectName(u"packageCurrency"_s);
    m_currency->setFont(Fonts::text(kCurrencyFontSize, QFont::Bold));
    setTextColor(m_currency, Style::kPackageGoldColor);
    m_amount->setObjectName(u"packageAmount"_s);
    m_amount->setFont(Fonts::text(Style::kPackageAmountFontSize, QFont::Bold));
    setTextColor(m_amount, Style::kPackageGoldColor);
    m_amount->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Caps the amount at the inner width less 20, which leaves room for the currency sign and the
    // spacing of 2 beside it.
    m_amount->setMaximumWidth(Style::kPackageCardWidth - 2 * kCardPadding - 20);

    // The badge takes the clicks that land on it: pressing it must not select the card.
    m_badge->setObjectName(u"packageBadge"_s);
    m_badge->setAttribute(Qt::WA_NoMousePropagation);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setFixedHeight(Style::kPackageBadgeHeight);
    m_badge->setContentsMargins(kBadgeTextPadding, 0, kBadgeTextPadding, 0);

    // Presses on these labels fall through to the card, so the text does not block selecting it.
    for (QLabel *label : {static_cast<QLabel *>(m_name), m_currency, static_cast<QLabel *>(m_amount)})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *price = new QHBoxLayout;
    price->setSpacing(2);
    price->addStretch();
    price->addWidget(m_currency, 0, Qt::AlignBaseline);
    price->addWidget(m_amount, 0, Qt::AlignBaseline);
    price->addStretch();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kCardPadding, kCardPadding + 4, kCardPadding, kCardPadding + 2);
    column->addWidget(m_name);
    column->addStretch();
    column->addLayout(price);
    column->addStretch();
    column->addWidget(m_badge);

    setPackage(std::nullopt, false);
}

void PackageCard::setPackage(const std::optional<PackageRecord> &record, bool listLoaded) {
    // An empty record replaces a missing one, so the same calls that fill the labels also clear
    // texts left from an earlier package.
    const PackageRecord shown = record.value_or(PackageRecord{});
    m_name->setServiceText(shown.name);
    m_amount->setServiceText(shown.amount);
    m_badge->setServiceText(shown.desc);
    const bool discount = isDiscountText(shown.desc);
    // Weight and colour are set on every call, in both cases, because one card may change from a
    // discount to a plain description.
    m_badge->setFont(Fonts::text(kBadgeFontSize, discount ? QFont::Bold : QFont::Normal));
    setTextColor(m_badge, discount ? Style::kPackageDiscountColor : Style::kPackageBrownColor);
    // Before the list the card shows its "¥"; a card the list has no package for shows nothing.
    m_missing = !record.has_value() && listLoaded;
    m_currency->setVisible(!m_missing);
    // Depends on the package alone: a card still waiting for the list is as disabled as one the
    // list has nothing for.
    setEnabled(record.has_value());
    setAccessibleName(displayText(shown.name));
    update();
}

void PackageCard::setSelected(bool selected) {
    m_selected = selected;
    setAccessibleDescription(selected ? u"已选择"_s : QString());
    update();
}

void PackageCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRgb border = Style::kWhiteColor;
    QRgb fill = Style::kPackageCardGreyColor;
    if (m_selected) {
        border = Style::kPackageGoldColor;
        fill = Style::kPackageCreamColor;
    } else if (m_position == kLastCard) {
        // Border and fill are the same grey here, so the unselected last card shows no outline.
        // Selection is tested first and overrides this.
        border = Style::kPackageCardGreyColor;
    }
    // A stroke is centred on its path, so the rectangle shrinks by half the pen width to keep the
    // border inside the widget; a width of 2 would move each side in by 1.
    const qreal half = Style::kPackageCardBorder / 2.0;
    QPen pen(QColor::fromRgba(border), Style::kPackageCardBorder);
    painter.setPen(pen);
    painter.setBrush(QColor::fromRgba(fill));
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), Style::kPackageCardRadius,
                            Style::kPackageCardRadius);
    if (m_missing)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(Style::kPackageBadgeColor));
    // The badge is a direct child, so its geometry is already in the card's coordinates. Children
    // paint after their parent, which puts the badge's text on top of this plate.
    painter.drawRoundedRect(QRectF(m_badge->geometry()), Style::kPackageBadgeRadius,
                            Style::kPackageBadgeRadius);
}
