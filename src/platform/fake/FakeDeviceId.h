/*
 * Serves a device id from a public field, which can be replaced to play another device.
 */
#pragma once

#include "platform/system/DeviceId.h"

class FakeDeviceId : public DeviceId {
public:
    QString value() const override { return id; }
    QString id = QStringLiteral("fake-device-0001");
};
