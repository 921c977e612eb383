#pragma once

#include "platform/system/HostChannel.h"

#include <QHash>
#include <QString>

#include <functional>

// The receiving end of the host message channel: the client is the whole desktop program, so the messages
// it sends to "the host" are for itself. A message with a handler runs it on the event loop; any other goes
// on to `unhandled`, which logs and drops it.
class HostMessageReceiver : public HostChannel {
public:
    // `unhandled` must outlive the receiver.
    explicit HostMessageReceiver(HostChannel &unhandled);

    void setHandler(const QString &message, std::function<void()> handler);

    void send(const QString &message, QObject *context, std::function<void()> done) override;

private:
    HostChannel &m_unhandled;
    QHash<QString, std::function<void()>> m_handlers;
};
