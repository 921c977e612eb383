#pragma once

#include <QObject>

#include <memory>

// Tells when the machine wakes from sleep.
class ResumeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    static std::unique_ptr<ResumeNotifier> create();

signals:
    void resumed();
};
