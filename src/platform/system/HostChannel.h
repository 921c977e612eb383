#pragma once

#include <QString>

#include <functional>
#include <memory>

class QObject;

// The named message channel to the native host program. The client relies on no reply and no effect.
class HostChannel {
public:
    static constexpr const char *kName = "com.hybrid.basic.message.channel";

    virtual ~HostChannel() = default;

    // Sends one text message; `done` runs when the reply (ignored) has come or the message was dropped,
    // never once `context` is destroyed.
    virtual void send(const QString &message, QObject *context, std::function<void()> done) = 0;

    static std::unique_ptr<HostChannel> create();
};
