#pragma once

#include <memory>

// A listener's hold on the event bus. Dropping the handle does not cancel: the listener's context decides
// how long it lives, and cancel() ends it earlier.
class EventSubscription {
public:
    EventSubscription() = default;
    explicit EventSubscription(std::weak_ptr<bool> active) : m_active(std::move(active)) {}

    void cancel() {
        if (const auto active = m_active.lock())
            *active = false;
    }
    bool isActive() const {
        const auto active = m_active.lock();
        return active && *active;
    }

private:
    std::weak_ptr<bool> m_active;
};
