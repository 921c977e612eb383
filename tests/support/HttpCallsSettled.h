#pragma once

#include "core/api/HttpUtils.h"

#include <QtTest>

// Put in a fixture after its feedback and log: on the way out it cancels every HTTP call the test left
// running and waits until each has completed while that feedback is still installed. Otherwise a call
// that ends later dismisses the overlay of whatever test runs next.
class HttpCallsSettled {
public:
    static constexpr int kSettleMs = 5000;

    HttpCallsSettled() = default;
    HttpCallsSettled(const HttpCallsSettled &) = delete;
    HttpCallsSettled &operator=(const HttpCallsSettled &) = delete;
    ~HttpCallsSettled() { settle(); }

    static void settle() {
        HttpUtils::instance().cancelAll();
        if (!QTest::qWaitFor([] { return HttpUtils::instance().callsInFlight() == 0; }, kSettleMs))
            qWarning("HTTP calls still in flight after the test: %d", HttpUtils::instance().callsInFlight());
    }
};
