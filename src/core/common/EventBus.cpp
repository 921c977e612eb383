/*
 * Keeps listeners in lists keyed by event type and delivers through a queued call on the bus.
 * subscribe hands out a weak handle to the listener's active flag; post prunes dead entries, then
 * queues a copy of the list.
 */
#include "core/common/EventBus.h"

#include <algorithm>

void EventBus::post(std::type_index type, std::shared_ptr<const void> event) {
    auto found = m_listeners.find(type);
    if (found == m_listeners.end())
        return;
    auto &listeners = found->second;
    std::erase_if(listeners, [](const std::shared_ptr<Listener> &listener) {
        return !listener->context || !*listener->active;
    });
    if (listeners.empty())
        return;
    QMetaObject::invokeMethod(
        this,
        [snapshot = listeners, event = std::move(event)] {
            // Checked again at delivery: an earlier listener of the same event may have cancelled
            // this one or destroyed its context.
            for (const auto &listener : snapshot)
                if (listener->context && *listener->active)
                    listener->deliver(event.get());
        },
        Qt::QueuedConnection);
}

EventSubscription EventBus::subscribe(std::type_index type, QObject *context,
                                      std::function<void(const void *)> deliver) {
    auto listener =
        std::make_shared<Listener>(Listener{context, std::make_shared<bool>(true), std::move(deliver)});
    EventSubscription subscription(listener->active);
    // Without a context the listener is dropped on return, so the handle reports inactive.
    if (context)
        m_listeners[type].push_back(std::move(listener));
    return subscription;
}
