/*
 * Scales each design duration by one process-wide factor, rounding to the nearest millisecond;
 * negative factors count as 0.
 */
#include "ui/kit/Motion.h"

#include <cmath>

namespace {
double g_scale = 1.0;
}

int Motion::duration(int designMs) {
    return static_cast<int>(std::lround(designMs * g_scale));
}

void Motion::setTimeScale(double scale) {
    g_scale = scale < 0 ? 0 : scale;
}

double Motion::timeScale() {
    return g_scale;
}
