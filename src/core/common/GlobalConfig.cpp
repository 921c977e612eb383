#include "core/common/GlobalConfig.h"

#include "core/common/EventBus.h"

EventBus &GlobalConfig::eventBus() {
    // Never destroyed, like the process it serves; a listener may still be queued when the application ends.
    static EventBus *const bus = new EventBus();
    return *bus;
}
