#pragma once

#include "platform/proxy/ProxySettingWatch.h"

// Tells of a change when the test says so, and only while started.
class FakeProxySettingWatch : public ProxySettingWatch {
    Q_OBJECT
public:
    void start() override { started = true; }
    void stop() override { started = false; }
    void fire() {
        if (started)
            emit changed();
    }

    bool started = false;
};
