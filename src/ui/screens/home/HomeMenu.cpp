/*
 * Builds a column of avatar, login name, one button per menu text and a footer, and reports a
 * click as a single signal carrying the item. The position in the list is the link between the
 * parts: the same index picks the text, the icon, the button and the enum value. Showing the menu
 * brings the keyboard focus into it, and hiding it emits a signal through which its owner can
 * react.
 */
#include "ui/screens/home/HomeMenu.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/screens/home/HomeStyle.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The round avatar: the product icon on white inside a white border.
QPixmap avatar() {
    const int size = HomeStyle::kAvatarSize;
    const qreal ratio = 2.0;
    // The pixmap holds 160 x 160 pixels for a size of 80. With the ratio set before the painter
    // opens, all drawing below uses the 80-unit coordinates and stays sharp on dense screens.
    QPixmap out(QSize(size, size) * ratio);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(0, 0, size, size));
    const qreal inner = HomeStyle::kAvatarBorder;
    QPainterPath clip;
    // With a border of 2 the clip is a circle 76 across, so the square picture loses its corners
    // and the white disc shows around it as the border.
    clip.addEllipse(QRectF(inner, inner, size - 2 * inner, size - 2 * inner));
    p.setClipPath(clip);
    // An image, not a pixmap: a pixmap loaded by name stays in the pixmap cache at full size.
    p.drawImage(QRectF(inner, inner, size - 2 * inner, size - 2 * inner), QImage(u":/assets/icon.png"_s));
    return out;
}

// Must keep the order and length of kItemTexts and of the Item enum, since the constructor indexes
// all three with one number.
const char *const kItemIcons[] = {"telegram",     "shopping_cart", "credit_card", "share",
                                  "text_snippet", "settings",      "logout"};
} // namespace

HomeMenu::HomeMenu(QWidget *parent) : QWidget(parent) {
    setObjectName(u"homeMenu"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(HomeStyle::kMenuSideMargin, HomeStyle::kMenuTopMargin,
                               HomeStyle::kMenuSideMargin, HomeStyle::kMenuSideMargin);
    column->setSpacing(0);

    auto *picture = new QLabel(this);
    picture->setObjectName(u"menuAvatar"_s);
    picture->setPixmap(avatar());
    picture->setFixedSize(HomeStyle::kAvatarSize, HomeStyle::kAvatarSize);
    picture->setAccessibleName(u"头像"_s);
    column->addWidget(picture, 0, Qt::AlignLeft);
    column->addSpacing(12);

    m_name = new QLabel(this);
    m_name->setObjectName(u"menuLoginName"_s);
    m_name->setFont(Fonts::text(HomeStyle::kMenuNameFontSize, QFont::Bold));
    m_name->setStyleSheet(u"color: white;"_s);
    m_name->setAccessibleDescription(u"登录账号"_s);
    // Keeps an account name that contains markup characters from being rendered as rich text.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setMinimumWidth(0);
    // Ignoring the size hint lets a long name be cut off instead of widening the menu.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_name);
    column->addSpacing(24);

    for (int i = 0; i < kItemTexts.size(); ++i) {
        auto *button = new QPushButton(kItemTexts.at(i), this);
        button->setObjectName(u"menuItem%1"_s.arg(i));
        button->setIcon(
            Icons::icon(QString::fromLatin1(kItemIcons[i]), HomeStyle::kMenuItemIconSize, Qt::white));
        button->setIconSize(QSize(HomeStyle::kMenuItemIconSize, HomeStyle::kMenuItemIconSize));
        button->setFont(Fonts::text(HomeStyle::kMenuItemFontSize));
        button->setMinimumHeight(HomeStyle::kMenuItemHeight);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(
            u"QPushButton { color: white; background: transparent; border: none;"
            u" text-align: left; padding-left: 4px; }"
            u"QPushButton:focus { background: rgba(255, 255, 255, 40); border-radius: 8px; }"_s);
        // The index is captured by value, because the loop variable is gone by the time of a
        // click.
        connect(button, &QPushButton::clicked, this, [this, i] { emit chosen(static_cast<Item>(i)); });
        column->addWidget(button);
        m_items.append(button);
    }
    column->addStretch();

    auto *footer = new QLabel(u"Norvel加速器"_s, this);
    footer->setObjectName(u"menuFooter"_s);
    footer->setFont(Fonts::text(HomeStyle::kMenuFooterFontSize));
    footer->setStyleSheet(u"color: %1;"_s.arg(HomeStyle::css(HomeStyle::kMenuFooterColor)));
    column->addWidget(footer, 0, Qt::AlignLeft);
}

void HomeMenu::setLoginName(const QString &name) {
    m_name->setText(name);
}

QString HomeMenu::loginName() const {
    return m_name->text();
}

void HomeMenu::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Focus already on a control inside the menu is left alone. With no focused widget at all the
    // test is false too, and the first item takes the focus.
    if (!isAncestorOf(QApplication::focusWidget()))
        firstItem()->setFocus();
}

void HomeMenu::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    emit hidden();
}
