/*
 * Builds the invitation card from nested layouts and turns several kinds of input into one signal,
 * menuRequested. A left press starts a single-shot timer whose timeout asks for the menu; a
 * release, a drag or a context-menu event stops it first. The mouse handlers do not call their
 * Pressable versions, while keys not handled here are passed on to Pressable. paintEvent draws the
 * frame behind the child widgets, and picture() runs the same painting into an image with
 * m_picturing set.
 */
#include "ui/screens/invite/ShareQrCard.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/NetworkImage.h"
#include "ui/kit/QrCodeView.h"
#include "ui/kit/Style.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
QLabel *label(const QString &text, const QFont &font, QRgb color, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setFont(font);
    l->setStyleSheet(u"color: %1; background: transparent;"_s.arg(QColor::fromRgba(color).name()));
    return l;
}
} // namespace

ShareQrCard::ShareQrCard(const QString &shareUrl, const QUrl &iconUrl, QWidget *parent) : Pressable(parent) {
    setObjectName(u"qrCard"_s);
    setAccessibleName(u"推广二维码"_s);
    setAccessibleDescription(u"长按保存推广码"_s);
    setCursor(Qt::ArrowCursor);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(Style::kInviteBoxInset, Style::kInviteFrameTopInset, Style::kInviteBoxInset,
                              Style::kInviteBoxInset);

    auto *card = new QFrame(this);
    card->setObjectName(u"qrCardInner"_s);
    // The id selector confines the rule to this frame; without it the background and radius would
    // pass down to the labels inside. It has to match the object name set above.
    card->setStyleSheet(u"#qrCardInner { background: %1; border-radius: %2px; }"_s.arg(
        QColor::fromRgba(Style::kInviteCardColor).name(), QString::number(Style::kInviteBoxRadius)));
    frame->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(Style::kInviteCardInset, Style::kInviteCardInset, Style::kInviteCardInset,
                               Style::kInviteCardInset);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(Style::kInviteIconGap);
    // The bundled icon stands in while the network icon loads and when it cannot be loaded.
    auto *iconBox = new QWidget(card);
    // The box has no layout: its size has to be fixed before rect() is read, because both images
    // take their geometry from it once.
    iconBox->setFixedSize(Style::kInviteIconWidth, Style::kInviteIconWidth);
    auto *fallback = new QLabel(iconBox);
    fallback->setObjectName(u"inviteIconFallback"_s);
    fallback->setPixmap(QPixmap(u":/assets/icon.png"_s));
    fallback->setScaledContents(true);
    fallback->setGeometry(iconBox->rect());
    m_icon = new NetworkImage(iconBox);
    m_icon->setObjectName(u"inviteIcon"_s);
    m_icon->setGeometry(iconBox->rect());
    m_icon->setVisible(false);
    // Connected before setUrl() so that a state change during that call is not missed. A state
    // other than Loaded shows the bundled icon, so a later failure brings it back too.
    connect(m_icon, &NetworkImage::stateChanged, fallback, [this, fallback](NetworkImage::State state) {
        m_icon->setVisible(state == NetworkImage::State::Loaded);
        fallback->setVisible(state != NetworkImage::State::Loaded);
    });
    m_icon->setUrl(iconUrl);
    header->addWidget(iconBox, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(label(u"Norvel加速器VPN"_s, Fonts::text(Style::kInviteNameFontSize, QFont::Bold),
                           Style::kBlackColor, card));
    names->addWidget(label(u"高速、无限流量加速器 ~"_s, Fonts::text(Style::kBodyFontSize),
                           Style::kInviteSubtitleColor, card));
    header->addLayout(names, 1);
    column->addLayout(header);

    column->addSpacing(Style::kInviteQrGapAbove);
    m_qr = new QrCodeView(shareUrl, card);
    column->addWidget(m_qr, 0, Qt::AlignHCenter);
    column->addSpacing(Style::kInviteQrGapBelow);

    auto *hint = new QHBoxLayout;
    hint->setSpacing(4);
    hint->addStretch();
    auto *clickIcon = new QLabel(card);
    clickIcon->setPixmap(
        Icons::pixmap(u"touch_app"_s, Style::kInviteHintIconSize, QColor::fromRgba(Style::kInviteHintColor)));
    hint->addWidget(clickIcon);
    hint->addWidget(
        label(u"长按保存推广码"_s, Fonts::text(Style::kSmallFontSize + 1), Style::kInviteHintColor, card));
    hint->addStretch();
    column->addLayout(hint);

    m_longPress.setSingleShot(true);
    m_longPress.setInterval(Style::kLongPressMs);
    connect(&m_longPress, &QTimer::timeout, this, &ShareQrCard::menuRequested);
    connect(this, &Pressable::pressed, this, &ShareQrCard::menuRequested);
}

QImage ShareQrCard::picture() const {
    const qreal ratio = qMax<qreal>(2.0, devicePixelRatioF());
    QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // With the ratio set before rendering, the card paints in logical pixels yet fills the image:
    // 300 by 400 on a screen of ratio 1 gives 600 by 800 pixels, on ratio 3 it gives 900 by 1200.
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, and nothing paints the area outside the rounded
    // corners: the flags passed to render() leave out the window background.
    image.fill(Qt::transparent);
    auto *self = const_cast<ShareQrCard *>(this);
    self->m_picturing = true; // the focus ring belongs to the screen, not to the saved picture
    self->render(&image, QPoint(), QRegion(), RenderFlag::DrawChildren);
    self->m_picturing = false;
    return image;
}

void ShareQrCard::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressPos = event->position().toPoint();
    m_longPress.start();
}

// The distance is taken from the press point, so slow movement adds up. With a drag distance of
// 10, 6 across and 5 down count as 11 and stop the timer; moving back does not start it again.
void ShareQrCard::mouseMoveEvent(QMouseEvent *event) {
    // A press that turns into a drag (scrolling the page) is no long press.
    if ((event->position().toPoint() - m_pressPos).manhattanLength() > QApplication::startDragDistance())
        m_longPress.stop();
}

void ShareQrCard::mouseReleaseEvent(QMouseEvent *event) {
    m_longPress.stop();
    event->accept();
}

void ShareQrCard::contextMenuEvent(QContextMenuEvent *event) {
    // A running long press is stopped first, so that one gesture does not ask for the menu twice.
    m_longPress.stop();
    event->accept();
    emit menuRequested();
}

void ShareQrCard::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Menu ||
        (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        event->accept();
        emit menuRequested();
        return;
    }
    Pressable::keyPressEvent(event);
}

void ShareQrCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(Style::kInviteFrameColor));
    p.drawRoundedRect(rect(), Style::kInviteBoxRadius, Style::kInviteBoxRadius);
    if (hasFocus() && !m_picturing) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor::fromRgba(Style::kYellowColor), 2));
        // A pen 2 wide reaches 1 to either side of its path, so the inset of 1 keeps the ring
        // inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Style::kInviteBoxRadius,
                          Style::kInviteBoxRadius);
    }
}
