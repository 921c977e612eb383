#pragma once

#include "platform/system/HostChannel.h"

// This build has no host program on the other end: each message is logged and dropped.
class UnattendedHostChannel : public HostChannel {
public:
    void send(const QString &message, QObject *context, std::function<void()> done) override;
};
