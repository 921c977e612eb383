#pragma once

#include <QObject>

#include <memory>

// Tells when the system proxy setting may have changed, by the system's own change notification (no
// polling). What changed is for the caller to read.
class ProxySettingWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starting a started watch or stopping a stopped one does nothing.
    virtual void start() = 0;
    virtual void stop() = 0;

    static std::unique_ptr<ProxySettingWatch> create();

signals:
    // The setting may have changed; one change can bring several of these (one per key).
    void changed();
};
