#include "ui/kit/MarqueeStrip.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Style.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
constexpr int kSidePadding = 10;
}

MarqueeStrip::MarqueeStrip(const QString &text, QWidget *parent) : QWidget(parent) {
    setObjectName(u"marqueeStrip"_s);
    setAccessibleDescription(u"滚动公告"_s);
    setFixedHeight(Style::kNoticeStripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(Fonts::text(Style::kSmallFontSize + 1));
    setColors(QColor::fromRgba(Style::kNoticeStripColor), QColor::fromRgba(Style::kNoticeTextColor));
    setText(text);
}

void MarqueeStrip::setText(const QString &text) {
    stopScrolling();
    m_text = text;
    setAccessibleName(text);
    m_textWidth = QFontMetrics(font()).horizontalAdvance(m_text);
    m_textPicture = QPixmap();
    m_scrolledMs = 0;
    m_offset = 0;
    if (isVisible())
        startScrolling();
    update();
}

void MarqueeStrip::setIconName(const QString &name) {
    m_icon = name;
    update();
}

void MarqueeStrip::setColors(const QColor &background, const QColor &foreground) {
    m_background = background;
    m_foreground = foreground;
    // An opaque strip paints every pixel itself, so a frame repaints nothing behind it.
    setAttribute(Qt::WA_OpaquePaintEvent, background.alpha() == 255);
    m_textPicture = QPixmap();
    update();
}

QSize MarqueeStrip::sizeHint() const {
    return {Style::kWindowWidth, Style::kNoticeStripHeight};
}

int MarqueeStrip::period() const {
    // One period moves the text by its own width plus the gap, so the next copy lands where it started.
    return m_textWidth + Style::kMarqueeGap;
}

// Pixels per frame: the text moves in whole pixels, at no more frames than the display shows and no
// more than the strip needs to read as smooth; each frame wakes the process and the display server.
int MarqueeStrip::frameStep() const {
    qreal fps = Style::kMarqueeMaxFramesPerSecond;
    if (const QScreen *s = screen(); s && s->refreshRate() >= 1)
        fps = qMin(fps, s->refreshRate());
    return qMax(1, int(std::ceil(Style::kMarqueeSpeedPxPerSecond / fps)));
}

QRect MarqueeStrip::textArea() const {
    const int side = kSidePadding + Style::kNoticeStripIconSize + kSidePadding;
    return {side, 0, width() - 2 * side, height()};
}

bool MarqueeStrip::isSeen() const {
    // A minimised window keeps its widgets "visible"; a strip scrolled out of its list has nothing in view.
    return isVisible() && !(window() && window()->isMinimized()) && !visibleRegion().isEmpty();
}

void MarqueeStrip::startScrolling() {
    if (m_text.isEmpty() || m_ticker.isActive() || !isSeen())
        return;
    m_clock.start();
    m_ticker.start(frameStep() * 1000 / Style::kMarqueeSpeedPxPerSecond, this);
}

void MarqueeStrip::stopScrolling() {
    if (!m_ticker.isActive())
        return;
    m_scrolledMs += m_clock.elapsed();
    m_ticker.stop();
}

void MarqueeStrip::timerEvent(QTimerEvent *event) {
    if (event->timerId() != m_ticker.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    if (!isSeen()) {
        stopScrolling(); // a repaint when it is seen again starts it
        return;
    }
    // From the time scrolled, not from the ticks, so a late tick never slows the text down.
    const qint64 scrolledMs = m_scrolledMs + m_clock.elapsed();
    const int offset = int(scrolledMs * Style::kMarqueeSpeedPxPerSecond / 1000 % period());
    if (offset == m_offset)
        return;
    m_offset = offset;
    update(textArea());
}

void MarqueeStrip::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    startScrolling();
}

// Also reached when the window is minimised or this screen is covered by another one.
void MarqueeStrip::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    stopScrolling();
}

void MarqueeStrip::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_textWidth = QFontMetrics(font()).horizontalAdvance(m_text);
        m_offset %= period();
        m_textPicture = QPixmap();
        update();
    }
}

const QPixmap &MarqueeStrip::textPicture() {
    const qreal ratio = devicePixelRatioF();
    if (!m_textPicture.isNull() && m_textPicture.devicePixelRatio() == ratio)
        return m_textPicture;
    m_textPicture = QPixmap((QSizeF(period(), height()) * ratio).toSize());
    m_textPicture.setDevicePixelRatio(ratio);
    m_textPicture.fill(m_background.alpha() == 255 ? m_background : QColor(Qt::transparent));
    QPainter p(&m_textPicture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(m_foreground);
    p.setFont(font());
    p.drawText(QRectF(0, 0, m_textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    return m_textPicture;
}

void MarqueeStrip::paintEvent(QPaintEvent *event) {
    startScrolling(); // the strip came into view again (scrolled back, the window restored)
    QPainter p(this);
    const QRect area = textArea();
    const QRect textPart = area & event->rect();
    const QPixmap *picture = m_text.isEmpty() || textPart.isEmpty() ? nullptr : &textPicture();
    const bool drawsText = picture && !picture->isNull();
    // The opaque picture covers the text area itself: a frame only copies its slices, without a fill
    // under them or a clip.
    if (!drawsText || m_background.alpha() != 255) {
        p.fillRect(event->rect(), m_background);
    } else {
        for (const QRect &side : QRegion(event->rect()).subtracted(area))
            p.fillRect(side, m_background);
    }
    if (drawsText) {
        const qreal ratio = picture->devicePixelRatio();
        for (int x = area.left() - m_offset; x <= textPart.right(); x += period()) {
            const QRect slice = QRect(x, 0, period(), height()) & textPart;
            if (slice.isEmpty())
                continue;
            const QRectF source(QPointF(slice.left() - x, slice.top()) * ratio, QSizeF(slice.size()) * ratio);
            p.drawPixmap(QRectF(slice), *picture, source);
        }
    }
    if (area.contains(event->rect()))
        return; // a frame of the text leaves the icons as they are
    p.setRenderHint(QPainter::Antialiasing);
    const int icon = Style::kNoticeStripIconSize;
    const int iconTop = (height() - icon) / 2;
    Icons::paint(p, QRectF(kSidePadding, iconTop, icon, icon), m_icon, m_foreground);
    Icons::paint(p, QRectF(width() - kSidePadding - icon, iconTop, icon, icon), u"chevron_right"_s,
                 m_foreground);
}
