/*
 * Keeps one process-wide list of controllers and ends each in turn.
 */
#include "connection/ExitCleanup.h"

#include "connection/MyHomePageState.h"

#include <QList>

namespace {
QList<MyHomePageState *> &tracked() {
    static QList<MyHomePageState *> states;
    return states;
}
} // namespace

void ExitCleanup::track(MyHomePageState *state) {
    tracked().append(state);
}

void ExitCleanup::untrack(MyHomePageState *state) {
    tracked().removeAll(state);
}

bool ExitCleanup::runNow() {
    bool cleared = true;
    for (MyHomePageState *state : QList<MyHomePageState *>(tracked()))
        cleared = state->endNow() && cleared;
    return cleared;
}
