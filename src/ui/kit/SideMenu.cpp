/*
 * A single progress value, 0 for closed and 1 for open, decides the layout of the whole widget.
 * open() and close() set the state, announce it and let an animation drive the progress through
 * setProgress(), which places the menu and a cover that catches clicks. Above 0 the live content
 * is hidden and paintEvent() draws a picture of it, moved and shrunk, so the picture must be taken
 * before the progress leaves 0.
 */
#include "ui/kit/SideMenu.h"

#include "platform/system/ProcessMemory.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Pressable.h"
#include "ui/kit/Style.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

SideMenu::SideMenu(QWidget *content, QWidget *menu, QWidget *parent)
    : QWidget(parent), m_content(content), m_menu(menu), m_backdrop(QColor::fromRgba(Style::kGrayColor)) {
    setObjectName(u"sideMenu"_s);
    m_menu->setParent(this);
    m_menu->hide();
    m_content->setParent(this);
    m_contentCover = new Pressable(this);
    m_contentCover->setObjectName(u"sideMenuContentCover"_s);
    m_contentCover->setAccessibleName(u"关闭菜单"_s);
    m_contentCover->hide();
    connect(m_contentCover, &Pressable::pressed, this, &SideMenu::close);
    connect(&m_anim, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setProgress(v.toReal()); });
}

void SideMenu::setBackdropColor(const QColor &color) {
    m_backdrop = color;
    update();
}

int SideMenu::menuWidth() const {
    return static_cast<int>(width() * Style::kSideMenuWidthFactor);
}

void SideMenu::open() {
    if (m_open)
        return;
    m_open = true;
    // Only at 0 is the content in its place. Reopened halfway through closing, it is hidden and
    // the earlier picture is still held, so that one is used again.
    if (m_progress == 0)
        m_picture = m_content->grab();
    emit openChanged(true);
    animateTo(1.0);
}

void SideMenu::close() {
    if (!m_open)
        return;
    m_open = false;
    emit openChanged(false);
    animateTo(0.0);
}

void SideMenu::animateTo(qreal target) {
    m_anim.stop();
    m_anim.setStartValue(m_progress);
    m_anim.setEndValue(target);
    m_anim.setEasingCurve(Style::kSideMenuCurve);
    // The time shrinks with the distance left: closing from 0.4 asks for 300 * 0.4 = 120 ms.
    m_anim.setDuration(Motion::duration(static_cast<int>(Style::kSideMenuMs * qAbs(target - m_progress))));
    if (m_anim.duration() == 0) {
        setProgress(target);
        return;
    }
    m_anim.start();
}

// At progress 1 in a 480 × 860 widget the scale is 0.82, giving 393.6 × 705.2 at x = 297, y =
// 77.4: centred vertically, with the right part past the edge.
QRectF SideMenu::contentRect(qreal progress) const {
    const qreal scale = 1.0 - (1.0 - Style::kSideMenuContentScale) * progress;
    const QSizeF size = QSizeF(this->size()) * scale;
    const qreal x = menuWidth() * progress;
    const qreal y = (height() - size.height()) / 2;
    return {x, y, size.width(), size.height()};
}

void SideMenu::setProgress(qreal value) {
    m_progress = value;
    const bool moved = value > 0;
    m_content->setVisible(!moved);
    m_menu->setVisible(moved);
    m_contentCover->setVisible(moved);
    if (moved) {
        const int w = menuWidth();
        const int slide = static_cast<int>((1.0 - value) * w); // the panel travels with the content edge
        m_menu->setGeometry(-slide, 0, w, height());
        m_contentCover->setGeometry(contentRect(value).toRect());
        m_contentCover->raise();
    } else {
        m_content->setGeometry(rect());
        // Closed, the menu shows the content itself; the next opening takes a new picture.
        if (!m_picture.isNull()) {
            m_picture = QPixmap();
            ProcessMemory::returnFreedMemory();
        }
    }
    update();
}

void SideMenu::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // While the menu is open setProgress() leaves the content's geometry alone, so it is kept
    // current here; the picture is not retaken but stretched to the new size.
    m_content->setGeometry(rect());
    setProgress(m_progress);
}

void SideMenu::paintEvent(QPaintEvent *) {
    if (m_progress <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), m_backdrop);
    const QRectF target = contentRect(m_progress);
    QPainterPath clip;
    const qreal radius = Style::kSideMenuContentRadius * m_progress;
    clip.addRoundedRect(target, radius, radius);
    p.setClipPath(clip);
    p.drawPixmap(target, m_picture, m_picture.rect());
}

void SideMenu::keyPressEvent(QKeyEvent *event) {
    if (m_open && event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
