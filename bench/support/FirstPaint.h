#pragma once

// What the screen benchmarks time the same way: from a start until a widget is first painted, and the
// median of several rounds.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

// Notes when a widget has been painted.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Nanoseconds from calling `start` until `viewport` is painted.
inline qint64 untilPainted(QWidget *viewport, const std::function<void()> &start) {
    PaintWatch watch;
    viewport->installEventFilter(&watch);
    QElapsedTimer timer;
    timer.start();
    start();
    while (!watch.painted)
        QCoreApplication::processEvents();
    const qint64 ns = timer.nsecsElapsed();
    viewport->removeEventFilter(&watch);
    return ns;
}

// The median of nanosecond timings, in milliseconds.
inline double medianMs(std::vector<qint64> ns) {
    std::sort(ns.begin(), ns.end());
    return ns[ns.size() / 2] / 1e6;
}

} // namespace bench
