#pragma once

#include "platform/session/ResumeNotifier.h"

#include <QAbstractNativeEventFilter>

// WM_POWERBROADCAST, which Windows sends to every top-level window, seen through a native event filter on
// the application.
class ResumeNotifierWindows : public ResumeNotifier, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit ResumeNotifierWindows(QObject *parent = nullptr);
    ~ResumeNotifierWindows() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
};
