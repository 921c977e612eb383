#pragma once

#include <QString>

#include <memory>

// One text per machine that identifies it to the service.
class DeviceId {
public:
    virtual ~DeviceId() = default;
    virtual QString value() const = 0;

    static std::unique_ptr<DeviceId> create();
};
