/*
 * Subscribes to a system bus signal in the constructor and turns it into resumed(). If that fails,
 * the object still exists but stays silent.
 */
#include "platform/session/ResumeNotifierLinux.h"

#include "core/common/DebugLog.h"

#include <QDBusConnection>

std::unique_ptr<ResumeNotifier> ResumeNotifier::create() {
    return std::make_unique<ResumeNotifierLinux>();
}

ResumeNotifierLinux::ResumeNotifierLinux(QObject *parent) : ResumeNotifier(parent) {
    QDBusConnection bus = QDBusConnection::systemBus();
    // Only logind's own name may send it; QtDBus follows the name to its owner.
    if (!bus.isConnected() ||
        !bus.connect(kService, kPath, kInterface, kSignal, this, SLOT(onPrepareForSleep(bool))))
        DebugLog::write(
            QStringLiteral("⚠️ wake from sleep is not watched: the system bus cannot be reached"));
}

void ResumeNotifierLinux::onPrepareForSleep(bool sleeping) {
    // The signal comes with true before the sleep and with false after it, so only false means
    // awake.
    if (!sleeping)
        emit resumed();
}
