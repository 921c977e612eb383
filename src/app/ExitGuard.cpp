#include "app/ExitGuard.h"

#include "connection/ExitCleanup.h"
#include "platform/session/TerminationSignals.h"

#include <QCoreApplication>

void ExitGuard::install(QCoreApplication &app) {
    install(app, [] { ExitCleanup::runNow(); });
}

// Not at commitDataRequest: Qt emits it when the session asks whether it may end (WM_QUERYENDSESSION on
// Windows, the session manager's save request on X11), and another program may still cancel the end. The
// session's real end reaches the client as aboutToQuit (Qt emits it for WM_ENDSESSION) or as a signal, and
// the system may end the process right after either: what the clean-up needs is done before it returns.
void ExitGuard::install(QCoreApplication &app, std::function<void()> cleanUp) {
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, cleanUp);
    TerminationSignals::install(&app, std::move(cleanUp));
}
