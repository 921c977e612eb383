#pragma once

// Every animation and timed hide of the kit takes its duration through here, so that tests can run the
// user interface at a higher speed without touching the design constants.
class Motion {
public:
    static int duration(int designMs);
    // 1.0 in the product; 0.0 makes every animation finish on the next turn of the event loop.
    static void setTimeScale(double scale);
    static double timeScale();
};
