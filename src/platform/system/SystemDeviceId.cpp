/*
 * Provides the DeviceId that create() hands out, turning the bytes of Qt's machine id into text;
 * it is empty when Qt finds none.
 */
#include "platform/system/SystemDeviceId.h"

#include <QSysInfo>

std::unique_ptr<DeviceId> DeviceId::create() {
    return std::make_unique<SystemDeviceId>();
}

QString SystemDeviceId::value() const {
    return QString::fromUtf8(QSysInfo::machineUniqueId());
}
