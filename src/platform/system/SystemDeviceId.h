#pragma once

#include "platform/system/DeviceId.h"

// The machine identifier the operating system keeps (machine-id on Linux, MachineGuid on Windows).
class SystemDeviceId : public DeviceId {
public:
    QString value() const override;
};
