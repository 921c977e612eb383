#pragma once

#include "platform/session/ResumeNotifier.h"

// logind's PrepareForSleep(false) on the system bus (DBUS_SYSTEM_BUS_ADDRESS when set). Without a system
// bus or logind nothing is told, and one log line says so.
class ResumeNotifierLinux : public ResumeNotifier {
    Q_OBJECT
public:
    explicit ResumeNotifierLinux(QObject *parent = nullptr);

    static inline const QString kService = QStringLiteral("org.freedesktop.login1");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/login1");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
    static inline const QString kSignal = QStringLiteral("PrepareForSleep");

private slots:
    void onPrepareForSleep(bool sleeping);
};
