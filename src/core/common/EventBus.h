#pragma once

#include "core/common/EventSubscription.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

// Broadcast by event type. fire() returns before any listener runs: the listeners that were subscribed
// at that moment receive the event on a later turn of the event loop. No replay to later listeners, and
// nothing reaches a listener that was cancelled or whose context is gone.
class EventBus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    template <class E> void fire(const E &event) {
        post(std::type_index(typeid(E)), std::make_shared<const E>(event));
    }

    template <class E> EventSubscription on(QObject *context, std::function<void(const E &)> listener) {
        return subscribe(std::type_index(typeid(E)), context,
                         [listener = std::move(listener)](const void *event) {
                             listener(*static_cast<const E *>(event));
                         });
    }

private:
    struct Listener {
        QPointer<QObject> context;
        std::shared_ptr<bool> active;
        std::function<void(const void *)> deliver;
    };

    void post(std::type_index type, std::shared_ptr<const void> event);
    EventSubscription subscribe(std::type_index type, QObject *context,
                                std::function<void(const void *)> deliver);

    std::unordered_map<std::type_index, std::vector<std::shared_ptr<Listener>>> m_listeners;
};
