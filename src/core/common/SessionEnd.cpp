/*
 * Keeps a process-wide list of steps, each tied to a context object, and joins them with a shared
 * countdown. run starts the live steps in order of registration, and the last one to finish calls
 * `then`.
 */
#include "core/common/SessionEnd.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

namespace {
struct Registered {
    QPointer<QObject> context;
    SessionEnd::Step step;
};

QList<Registered> &steps() {
    static QList<Registered> list;
    return list;
}
} // namespace

void SessionEnd::addStep(QObject *context, Step step) {
    steps().append({context, std::move(step)});
}

void SessionEnd::run(std::function<void()> then) {
    steps().removeIf([](const Registered &r) { return r.context.isNull(); });
    const QList<Registered> current = steps(); // a step may register or drop steps
    if (current.isEmpty()) {
        if (then)
            then();
        return;
    }
    // Holds the full count before the first step starts, so a step that finishes at once cannot
    // end the wait early.
    auto remaining = std::make_shared<qsizetype>(current.size());
    for (const Registered &r : current) {
        // One flag per step: with two steps, a repeated call from the first would otherwise reach
        // zero while the second still runs.
        auto called = std::make_shared<bool>(false);
        r.step([remaining, called, then] {
            if (*called)
                return;
            *called = true;
            if (--*remaining == 0 && then)
                then();
        });
    }
}
