#include "ui/kit/MarqueeSurface.h"

#include <QPainter>

namespace {
// Text painted ahead of what is in view: a stretch of it lasts this many pixels of motion, after which
// painting the next one costs the one round trip to the display server.
constexpr int kAheadPx = 150;
} // namespace

MarqueeSurface::MarqueeSurface(QWindow *parent, TextPainter paintText)
    : QWindow(parent), m_store(this), m_paintText(std::move(paintText)) {
    // Information only: the strip under it keeps the clicks, the wheel and the accessible text.
    setFlag(Qt::WindowTransparentForInput);
    setFlag(Qt::WindowDoesNotAcceptFocus);
}

void MarqueeSurface::place(const QRect &rect, int offset, int period) {
    m_period = qMax(1, period);
    m_offset = offset % m_period;
    setGeometry(rect);
    // Wider than the window: what lies beyond its right edge is the text to come, never shown in place.
    m_store.resize(QSize(rect.width() + kAheadPx, rect.height()));
    paintAhead(0);
    if (isVisible())
        flushShown();
    else
        show();
}

bool MarqueeSurface::scrollTo(int offset) {
    const int step = ((offset - m_offset) % m_period + m_period) % m_period;
    if (step == 0)
        return true;
    const int full = m_store.size().width();
    const int shown = width();
    if (step > full - shown) {
        // Further than the text painted ahead reaches (a frame came very late): all of it anew.
        m_offset = offset % m_period;
        paintAhead(0);
        flushShown();
        return true;
    }
    if (m_ready - step < shown)
        paintAhead(m_ready);
    // The area is the part that stays in the store: Qt copies its rectangles as given, without clipping
    // the source to where they land.
    if (!m_store.scroll(QRect(step, 0, full - step, height()), -step, 0))
        return false;
    m_offset = (m_offset + step) % m_period;
    m_ready -= step;
    flushShown();
    return true;
}

void MarqueeSurface::paintAhead(int from) {
    const QRect area(from, 0, m_store.size().width() - from, height());
    m_store.beginPaint(area);
    if (QPaintDevice *device = m_store.paintDevice()) {
        QPainter painter(device);
        m_paintText(painter, area, m_offset);
    }
    m_store.endPaint();
    m_ready = m_store.size().width();
}

void MarqueeSurface::flushShown() {
    if (isExposed())
        m_store.flush(QRect(QPoint(), size()));
}

void MarqueeSurface::exposeEvent(QExposeEvent *event) {
    QWindow::exposeEvent(event);
    flushShown();
}
