#pragma once

#include <QVariantAnimation>

// Every animation of the client. Qt 6.4 keeps its shared animation timer waking the process 60 times a second
// for good when an animation stops before its first frame while the timer's own stop is pending (a loading
// indicator that a fast reply takes down right after a screen change, for one). One of these that stops or
// goes that early is followed by a 1 ms animation that runs to its end, after which the timer stops as usual.
class KitAnimation : public QVariantAnimation {
    Q_OBJECT
public:
    using QVariantAnimation::QVariantAnimation;
    ~KitAnimation() override;

protected:
    void updateState(State newState, State oldState) override;
};
