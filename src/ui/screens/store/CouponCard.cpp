/*
 * Shows one coupon from a copy of its record. The texts and the button are child widgets placed by
 * layouts, while the white ticket, the coloured face and the dashes are painted by the card itself
 * beneath them. The empty divider widget links the two: the layout decides its place and
 * paintEvent() reads its geometry. A click on the button only emits useRequested(); what follows
 * is up to the receiver.
 */
#include "ui/screens/store/CouponCard.h"

#include "core/common/RecordText.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/Fonts.h"
#include "ui/screens/store/CouponClipper.h"
#include "ui/screens/store/CouponShapeBorder.h"
#include "ui/screens/store/DashedLinePainter.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int kTitleFontSize = 24;
constexpr int kContentFontSize = 14;
constexpr int kExpiryFontSize = 12;
constexpr int kButtonFontSize = 14;
constexpr int kButtonHeight = 32; // the text of 14 and 6 above and below
constexpr int kButtonRadius = 20;
constexpr int kTextGap = 4;
// The 4 : 2 split matches the notch that CouponClipper cuts at 4/6 of the face's width. Changing
// one without the other moves the dashes away from the notch.
constexpr int kLeftShares = 4;
constexpr int kRightShares = 2;

// Raised in the constructor and lowered in the destructor. A plain int is enough because widgets
// live on the GUI thread.
int s_liveCards = 0;

// Only the text role is changed, on a copy of the label's palette, so its other colours stay as
// they are.
ElidedLabel *textLabel(const QString &text, int size, int weight, QRgb color, QWidget *parent) {
    auto *label = new ElidedLabel(parent);
    label->setServiceText(text);
    label->setFont(Fonts::text(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(color));
    label->setPalette(palette);
    return label;
}
} // namespace

CouponCard::CouponCard(const CouponRecord &record, QWidget *parent)
    : QWidget(parent), m_record(record), m_divider(new QWidget(this)),
      m_use(new QPushButton(u"立即使用"_s, this)) {
    ++s_liveCards;
    setObjectName(u"couponCard"_s);
    setFixedHeight(kHeight);

    auto *title = textLabel(record.discountsName, kTitleFontSize, QFont::Bold, Style::kDeepPurpleColor, this);
    title->setObjectName(u"couponTitle"_s);
    auto *content =
        textLabel(record.discountsContent, kContentFontSize, QFont::Normal, Style::kCouponContentColor, this);
    content->setObjectName(u"couponContent"_s);
    auto *expiry = textLabel(u"有效期至: "_s + record.loseTime, kExpiryFontSize, QFont::Normal,
                             Style::kGrey600Color, this);
    expiry->setObjectName(u"couponExpiry"_s);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(Style::kCouponTextPadding, 0, 0, 0);
    texts->setSpacing(kTextGap);
    // Equal stretches above and below keep the three lines together in the middle of the card's
    // height.
    texts->addStretch();
    texts->addWidget(title);
    texts->addWidget(content);
    texts->addWidget(expiry);
    texts->addStretch();

    // The divider's box holds no widget of its own: its dashes are drawn by the card, because they lie
    // to the right of the 1-wide box and a child would clip them away.
    m_divider->setFixedSize(1, Style::kCouponDividerHeight);
    m_divider->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_use->setObjectName(u"useCouponButton"_s);
    // The button reads the same on each card, so a screen reader needs the coupon's name to tell
    // them apart.
    m_use->setAccessibleDescription(displayText(record.discountsName));
    m_use->setCursor(Qt::PointingHandCursor);
    m_use->setFont(Fonts::text(kButtonFontSize));
    // A radius of 20 on a button lower than 40 is drawn as fully round ends; Qt would draw square corners
    // instead, so the radius is clamped here.
    m_use->setFixedHeight(kButtonHeight);
    // The first arg() call fills %1 and %2 together, the next one fills %3 with min(20, 32 / 2) =
    // 16, half the button's height.
    m_use->setStyleSheet(u"QPushButton { background: %1; color: white; border: none; border-radius: %3px;"
                         " padding: 0 12px; } QPushButton:pressed { background: %2; }"_s
                             .arg(QColor::fromRgba(Style::kDeepPurpleColor).name(),
                                  QColor::fromRgba(Style::kDeepPurpleColor).darker(120).name())
                             .arg(qMin(kButtonRadius, kButtonHeight / 2)));
    connect(m_use, &QPushButton::clicked, this, &CouponCard::useRequested);
    auto *right = new QHBoxLayout;
    right->addStretch();
    right->addWidget(m_use);
    right->addStretch();

    auto *row = new QHBoxLayout(this);
    // The same inset as in faceRect(), so the children stay within the coloured face.
    const int inset = Style::kCouponFaceInset;
    row->setContentsMargins(inset, inset, inset, inset);
    row->setSpacing(0);
    row->addLayout(texts, kLeftShares);
    row->addSpacing(Style::kCouponDividerMargin);
    row->addWidget(m_divider, 0, Qt::AlignVCenter);
    row->addSpacing(Style::kCouponDividerMargin);
    row->addLayout(right, kRightShares);
}

CouponCard::~CouponCard() {
    --s_liveCards;
}

int CouponCard::liveCount() {
    return s_liveCards;
}

// The width follows the widget but the height is a constant. As kHeight is that constant plus two
// insets, the face keeps the same distance from all four edges.
QRectF CouponCard::faceRect() const {
    const int inset = Style::kCouponFaceInset;
    return QRectF(inset, inset, width() - 2 * inset, Style::kCouponFaceHeight);
}

// The offset is a share of the whole window's width, not of the card's. For a card without a
// parent window() is the card itself, so the parent has to be set before the size for the value to
// be right.
void CouponCard::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_lineOffset = Style::kCouponLineOffsetFactor * window()->width();
}

void CouponCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The order of painting matters: the white ticket covers the whole card, the face goes over it
    // and leaves white showing around it, and the dashes come last.
    painter.drawPath(CouponShapeBorder().getOuterPath(QRectF(QPointF(0, 0), size())));

    const QRectF face = faceRect();
    // getClip() builds its outline from (0, 0), so the face is painted in its own coordinates.
    // restore() drops both the move and the clip, and the next step starts from the card's
    // coordinates again.
    painter.save();
    painter.translate(face.topLeft());
    painter.setClipPath(CouponClipper().getClip(face.size()));
    painter.fillRect(QRectF(QPointF(0, 0), face.size()), QColor::fromRgba(m_record.color));
    painter.restore();

    // The clip is set before the move to the divider because its path is in the card's
    // coordinates. The dashes may then leave the divider's box but not the face.
    painter.setClipPath(CouponClipper().getClip(face.size()).translated(face.topLeft()));
    painter.translate(m_divider->geometry().topLeft());
    DashedLinePainter(m_lineOffset).paint(painter, m_divider->size());
}
