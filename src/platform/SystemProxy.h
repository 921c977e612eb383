#pragma once

#include "PlatformResult.h"

#include <QString>

#include <functional>
#include <memory>

class QObject;

// The current user's system proxy setting. Both operations are asynchronous; `done` reports whether the
// setting was really changed and never runs once `context` is destroyed.
class SystemProxy {
public:
    using Done = std::function<void(const PlatformResult &result)>;

    virtual ~SystemProxy() = default;

    // Points the system's HTTP (and HTTPS) proxy at host:port and switches it on; local addresses bypass it.
    virtual void set(const QString &host, quint16 port, QObject *context, Done done) = 0;
    // Switches the system proxy off.
    virtual void clear(QObject *context, Done done) = 0;

    // The implementation of the operating system the client was built for.
    static std::unique_ptr<SystemProxy> create();
};
