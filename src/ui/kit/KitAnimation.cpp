#include "ui/kit/KitAnimation.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
// Runs to its end on the shared timer's next frame; an animation that ends that way lets the timer stop.
void settleAnimationTimer() {
    static QPointer<QVariantAnimation> settler;
    if (!settler) {
        // Nothing is left to wake once the application goes.
        if (!QCoreApplication::instance() || QCoreApplication::closingDown())
            return;
        settler = new QVariantAnimation(QCoreApplication::instance());
        settler->setStartValue(0);
        settler->setEndValue(1);
        settler->setDuration(1); // not scaled for tests: at 0 it would end before its first frame as well
    }
    settler->start();
}
} // namespace

KitAnimation::~KitAnimation() {
    // Stopped here, while this is still a KitAnimation: the base class stops it where updateState no
    // longer reaches this class.
    stop();
}

void KitAnimation::updateState(State newState, State oldState) {
    QVariantAnimation::updateState(newState, oldState);
    if (newState == Stopped && oldState == Running && currentTime() == 0)
        settleAnimationTimer();
}
