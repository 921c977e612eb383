/*
 * Lets code that talks to a HostChannel run without a host, keeping the messages readable in
 * sending order.
 */
#pragma once

#include "platform/system/HostChannel.h"

#include <QStringList>

// Records the messages sent.
class FakeHostChannel : public HostChannel {
public:
    void send(const QString &message, QObject *context, std::function<void()> done) override;

    QStringList sent;
};
