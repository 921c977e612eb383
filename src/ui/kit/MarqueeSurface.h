#pragma once

#include <QBackingStore>
#include <QWindow>

#include <functional>

class QPainter;

// A native window over the text of a scrolling notice. A frame moves what the display server already holds
// by a copy there instead of painting the text again; the text that comes next is painted ahead, out of
// view, a stretch at a time. On X11 a widget's frame costs a round trip to the display server, since Qt
// waits for it before painting over pixels it has just sent; through here a frame is one small request.
class MarqueeSurface : public QWindow {
    Q_OBJECT
public:
    // Paints the text over `area`, in the surface's coordinates, with a copy of the text starting at
    // x = -offset.
    using TextPainter = std::function<void(QPainter &painter, const QRect &area, int offset)>;

    MarqueeSurface(QWindow *parent, TextPainter paintText);

    // Covers `rect` of the parent window with the text as it stands at `offset`, for a text that repeats
    // every `period` pixels.
    void place(const QRect &rect, int offset, int period);
    // Moves the text on to `offset`. False when the display cannot move it by a copy (a scale that puts the
    // step between device pixels); the caller paints the text instead.
    bool scrollTo(int offset);

protected:
    void exposeEvent(QExposeEvent *event) override;

private:
    void paintAhead(int from);
    void flushShown();

    QBackingStore m_store;
    TextPainter m_paintText;
    int m_offset = 0;
    int m_period = 1;
    // How much of the store, from its left edge, holds the text as it stands at m_offset.
    int m_ready = 0;
};
