#include "ui/kit/MarqueeStrip.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/MarqueeSurface.h"
#include "ui/kit/Style.h"
#include "ui/kit/WindowPicture.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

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

MarqueeStrip::~MarqueeStrip() {
    delete m_surface;
}

bool MarqueeStrip::surfaceInUse() {
    if (!s_surfaceInUse)
        s_surfaceInUse = QGuiApplication::platformName() == u"xcb"_s;
    return *s_surfaceInUse;
}

const QWindow *MarqueeStrip::surface() const {
    return m_surface;
}

void MarqueeStrip::setText(const QString &text) {
    stopScrolling();
    dropSurface();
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
    dropSurface();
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
        dropSurface();
        return;
    }
    // From the time scrolled, not from the ticks, so a late tick never slows the text down.
    const qint64 scrolledMs = m_scrolledMs + m_clock.elapsed();
    const int offset = int(scrolledMs * Style::kMarqueeSpeedPxPerSecond / 1000 % period());
    if (offset == m_offset)
        return;
    m_offset = offset;
    if (!showOnSurface())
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
    dropSurface();
    m_lastPlace = QRect();
}

void MarqueeStrip::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        dropSurface();
    if (event->type() == QEvent::FontChange) {
        dropSurface();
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

void MarqueeStrip::paintText(QPainter &painter, const QRect &area, int start) {
    const QPixmap &picture = textPicture();
    if (picture.isNull())
        return;
    const qreal ratio = picture.devicePixelRatio();
    for (int x = start; x <= area.right(); x += period()) {
        const QRect slice = QRect(x, area.top(), period(), area.height()) & area;
        if (slice.isEmpty())
            continue;
        const QRectF source(QPointF(slice.left() - x, slice.top()) * ratio, QSizeF(slice.size()) * ratio);
        painter.drawPixmap(QRectF(slice), picture, source);
    }
}

QRect MarqueeStrip::surfacePlace() const {
    QWidget *top = window();
    const QRect area = textArea();
    if (m_surfaceRefused || m_text.isEmpty() || m_background.alpha() != 255 || !top->windowHandle() ||
        top->testAttribute(Qt::WA_TranslucentBackground) || area.isEmpty() || !isSeen())
        return {};
    // Under a dialog or sheet the strip is seen in the layer's picture of the window, which follows the
    // strip's own frames.
    if (WindowPicture::isLayerOver(top))
        return {};
    // Nothing clips the text area: no edge of the list, no opaque widget over it.
    if (!(QRegion(area) - visibleRegion()).isEmpty())
        return {};
    // Nor any other widget stacked over it, a see-through one included: the surface would hide it.
    for (const QWidget *w = this; w != top; w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        const QRect mine(mapTo(parent, area.topLeft()), area.size());
        const QObjectList &siblings = parent->children();
        for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
            const auto *sibling = qobject_cast<const QWidget *>(siblings.at(i));
            if (sibling && !sibling->isWindow() && sibling->isVisible() &&
                sibling->geometry().intersects(mine))
                return {};
        }
    }
    return {mapTo(top, area.topLeft()), area.size()};
}

bool MarqueeStrip::showOnSurface() {
    if (!surfaceInUse())
        return false;
    const QRect place = surfacePlace();
    // A strip that moved since the last frame (the list scrolls) paints itself until it stays put.
    const bool settled = !place.isEmpty() && place == m_lastPlace;
    m_lastPlace = place;
    if (!settled) {
        dropSurface();
        return false;
    }
    if (m_surface && m_surface->handle() && m_surface->geometry() == place) {
        if (m_surface->scrollTo(m_offset))
            return true;
        m_surfaceRefused = true;
        dropSurface();
        return false;
    }
    dropSurface();
    m_surface = new MarqueeSurface(
        window()->windowHandle(),
        [this](QPainter &painter, const QRect &area, int offset) { paintText(painter, area, -offset); });
    m_surface->place(place, m_offset, period());
    for (QWidget *w = this; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
    }
    return true;
}

void MarqueeStrip::dropSurface() {
    for (const QPointer<QWidget> &w : std::as_const(m_watched)) {
        if (w)
            w->removeEventFilter(this);
    }
    m_watched.clear();
    if (!m_surface)
        return;
    // The window under the surface still shows the text as it stood when the surface came; it is painted
    // as it stands now before the surface goes, so that no old frame shows in between.
    repaint(textArea());
    delete m_surface;
}

bool MarqueeStrip::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
    case QEvent::ParentChange:
        dropSurface();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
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
    if (drawsText)
        paintText(p, textPart, area.left() - m_offset);
    if (area.contains(event->rect()))
        return; // a frame of the text leaves the icons as they are
    p.setRenderHint(QPainter::Antialiasing);
    const int icon = Style::kNoticeStripIconSize;
    const int iconTop = (height() - icon) / 2;
    Icons::paint(p, QRectF(kSidePadding, iconTop, icon, icon), m_icon, m_foreground);
    Icons::paint(p, QRectF(width() - kSidePadding - icon, iconTop, icon, icon), u"chevron_right"_s,
                 m_foreground);
}
