#include "ui/kit/WindowPicture.h"

#include "platform/system/ProcessMemory.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

using namespace Qt::StringLiterals;

bool WindowPicture::inUse() {
    if (!s_inUse)
        s_inUse = QGuiApplication::platformName() == u"xcb"_s;
    return *s_inUse;
}

bool WindowPicture::isLayerOver(const QWidget *window) {
    for (const WindowPicture *picture : std::as_const(s_all)) {
        if (picture->m_window == window && picture->m_layer && picture->m_layer->isVisible())
            return true;
    }
    return false;
}

WindowPicture::WindowPicture(QWidget *layer) : QObject(layer), m_layer(layer) {
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &WindowPicture::refresh);
    layer->installEventFilter(this);
    s_all.append(this);
}

WindowPicture::~WindowPicture() {
    s_all.removeAll(this);
    if (m_stackedAt)
        refreshAll();
}

void WindowPicture::setWindow(QWidget *window) {
    m_window = window;
    refresh();
}

void WindowPicture::stackOnTop() {
    m_stackedAt = ++s_stackCounter;
    refresh();
}

void WindowPicture::leaveStack() {
    if (!m_stackedAt)
        return;
    m_stackedAt = 0;
    refreshAll();
}

void WindowPicture::refreshAll() {
    // Whoever showed the layer that left shows what was under it from now on.
    for (WindowPicture *picture : std::as_const(s_all))
        picture->m_refresh.start(0);
}

QWidget *WindowPicture::source() const {
    if (!m_window)
        return nullptr;
    // The newest layer of the same window below this one; the window when there is none.
    const WindowPicture *below = nullptr;
    for (const WindowPicture *other : std::as_const(s_all)) {
        if (other == this || !other->m_stackedAt || other->m_window != m_window || !other->m_layer ||
            !other->m_layer->isVisible())
            continue;
        if (m_stackedAt && other->m_stackedAt > m_stackedAt)
            continue;
        if (!below || other->m_stackedAt > below->m_stackedAt)
            below = other;
    }
    return below ? below->m_layer.data() : m_window.data();
}

void WindowPicture::refresh() {
    QWidget *from = source();
    if (from != m_source) {
        if (m_source)
            m_source->removeEventFilter(this);
        m_source = from;
        if (from)
            from->installEventFilter(this);
    }
    // A hidden layer keeps no picture: the window may repaint all the time under a layer nobody sees.
    if (!from || !m_layer || !m_layer->isVisible()) {
        dropPicture();
        return;
    }
    // Grabbing paints the source into the picture only; it asks for no repaint of its own, so this never
    // feeds itself.
    m_picture = from->grab();
    if (m_layer)
        m_layer->update();
}

bool WindowPicture::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_layer && event->type() == QEvent::Show) {
        refresh();
    } else if (watched == m_layer && event->type() == QEvent::Hide && !event->spontaneous()) {
        // A layer that stays built while hidden (the loading indicator) would hold a window-sized picture.
        // One hidden with its minimised window keeps it: restored, the layers above show it at once.
        m_refresh.stop();
        dropPicture();
    } else if (watched == m_source && m_layer && m_layer->isVisible()) {
        if (event->type() == QEvent::UpdateRequest && !m_refresh.isActive())
            m_refresh.start();
        else if (event->type() == QEvent::Resize)
            m_refresh.start(0);
    }
    return QObject::eventFilter(watched, event);
}

void WindowPicture::dropPicture() {
    if (m_picture.isNull())
        return;
    m_picture = QPixmap();
    ProcessMemory::returnFreedMemory();
}

void WindowPicture::paint(QPainter &painter) const {
    if (m_picture.isNull() || !m_window || !m_layer)
        return;
    // Every source covers the window; a layer smaller than the window (a toast) shows its own part of it.
    painter.drawPixmap(m_window->mapToGlobal(QPoint(0, 0)) - m_layer->mapToGlobal(QPoint(0, 0)), m_picture);
}
