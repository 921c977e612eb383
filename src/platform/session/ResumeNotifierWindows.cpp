/*
 * Filters the application's native messages for as long as the notifier lives and emits resumed()
 * on a resume message. The application object must exist before the notifier is made, otherwise no
 * filter is installed.
 */
#include "platform/session/ResumeNotifierWindows.h"

#include "platform/session/win32/PowerMessage.h"

#include <QCoreApplication>

std::unique_ptr<ResumeNotifier> ResumeNotifier::create() {
    return std::make_unique<ResumeNotifierWindows>();
}

ResumeNotifierWindows::ResumeNotifierWindows(QObject *parent) : ResumeNotifier(parent) {
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installNativeEventFilter(this);
}

ResumeNotifierWindows::~ResumeNotifierWindows() {
    // The application may be gone by now, and its list of filters with it.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool ResumeNotifierWindows::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
    if (eventType == "windows_generic_MSG" && PowerMessage::isResume(message))
        emit resumed();
    // Others act on it too.
    return false;
}
