#pragma once

class QAbstractAnimation;

// Every animation and timed hide of the kit takes its duration through here, so that tests can run the
// user interface at a higher speed without touching the design constants.
class Motion {
public:
    static int duration(int designMs);
    // 1.0 in the product; 0.0 makes every animation finish on the next turn of the event loop.
    static void setTimeScale(double scale);
    static double timeScale();

    // Stops `animation` so that Qt's shared animation timer stops with the last animation. Qt 6.4 keeps that
    // timer waking the process 60 times a second for good when an animation is stopped before its first
    // frame while the timer's own stop is pending (a loading indicator that a fast reply takes down right
    // after a screen change, for one). The kit's animations stop through here.
    static void stop(QAbstractAnimation &animation);
};
