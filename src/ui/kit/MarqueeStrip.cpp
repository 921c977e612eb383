#include "ui/kit/MarqueeStrip.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Style.h"

#include <QFontMetrics>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {
constexpr int kSidePadding = 10;
}

MarqueeStrip::MarqueeStrip(const QString &text, QWidget *parent)
    : QWidget(parent), m_background(QColor::fromRgba(Style::kNoticeStripColor)),
      m_foreground(QColor::fromRgba(Style::kNoticeTextColor)) {
    setObjectName(u"marqueeStrip"_s);
    setAccessibleDescription(u"滚动公告"_s);
    setFixedHeight(Style::kNoticeStripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(Fonts::text(Style::kSmallFontSize + 1));
    m_anim.setLoopCount(-1);
    m_anim.setStartValue(0.0);
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_offset = v.toReal();
        update();
    });
    setText(text);
}

void MarqueeStrip::setText(const QString &text) {
    m_text = text;
    setAccessibleName(text);
    restart();
}

void MarqueeStrip::setIconName(const QString &name) {
    m_icon = name;
    update();
}

void MarqueeStrip::setColors(const QColor &background, const QColor &foreground) {
    m_background = background;
    m_foreground = foreground;
    update();
}

QSize MarqueeStrip::sizeHint() const {
    return {Style::kWindowWidth, Style::kNoticeStripHeight};
}

int MarqueeStrip::textWidth() const {
    return QFontMetrics(font()).horizontalAdvance(m_text);
}

void MarqueeStrip::restart() {
    m_anim.stop();
    m_offset = 0;
    // One period moves the text by its own width plus the gap, so the next copy lands where it started.
    const int period = textWidth() + Style::kMarqueeGap;
    m_anim.setEndValue(static_cast<qreal>(period));
    // A constant reading speed, whatever the length of the text; not a wait, so never scaled.
    m_anim.setDuration(qMax(1, period * 1000 / Style::kMarqueeSpeedPxPerSecond));
    if (isVisible() && !m_text.isEmpty())
        m_anim.start();
    update();
}

void MarqueeStrip::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!m_text.isEmpty() && m_anim.state() != QAbstractAnimation::Running)
        m_anim.start();
}

void MarqueeStrip::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    m_anim.pause();
}

void MarqueeStrip::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    update();
}

void MarqueeStrip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), m_background);
    const int icon = Style::kNoticeStripIconSize;
    const int iconTop = (height() - icon) / 2;
    const QRect textArea(kSidePadding + icon + kSidePadding, 0,
                         width() - 2 * (kSidePadding + icon + kSidePadding), height());
    p.save();
    p.setClipRect(textArea);
    p.setPen(m_foreground);
    p.setFont(font());
    const int period = textWidth() + Style::kMarqueeGap;
    for (qreal x = textArea.left() - m_offset; x < textArea.right(); x += period)
        p.drawText(QRectF(x, 0, textWidth() + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    p.restore();
    Icons::paint(p, QRectF(kSidePadding, iconTop, icon, icon), m_icon, m_foreground);
    Icons::paint(p, QRectF(width() - kSidePadding - icon, iconTop, icon, icon), u"chevron_right"_s,
                 m_foreground);
}
