#include "ui/kit/Motion.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVariantAnimation>

#include <cmath>

namespace {
double g_scale = 1.0;

// Runs to its end on the shared timer's next frame; an animation that ends that way lets the timer stop,
// which one stopped before its first frame may not.
void settleAnimationTimer() {
    static QPointer<QVariantAnimation> settler;
    if (!settler) {
        if (!QCoreApplication::instance())
            return;
        settler = new QVariantAnimation(QCoreApplication::instance());
        settler->setStartValue(0);
        settler->setEndValue(1);
        settler->setDuration(1); // not scaled: at 0 it would end before its first frame as well
    }
    settler->start();
}
} // namespace

int Motion::duration(int designMs) {
    return static_cast<int>(std::lround(designMs * g_scale));
}

void Motion::setTimeScale(double scale) {
    g_scale = scale < 0 ? 0 : scale;
}

double Motion::timeScale() {
    return g_scale;
}

void Motion::stop(QAbstractAnimation &animation) {
    const bool beforeFirstFrame =
        animation.state() == QAbstractAnimation::Running && animation.currentTime() == 0;
    animation.stop();
    if (beforeFirstFrame)
        settleAnimationTimer();
}
