#pragma once

class EventBus;

// Application-wide singletons that are not tied to one screen.
class GlobalConfig {
public:
    GlobalConfig() = delete;

    // Created at first use, lives until the process ends.
    static EventBus &eventBus();
};
