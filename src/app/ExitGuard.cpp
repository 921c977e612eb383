#include "app/ExitGuard.h"

#include "connection/ExitCleanup.h"
#include "platform/session/TerminationSignals.h"

#include <QGuiApplication>
#include <QSessionManager>

void ExitGuard::install(QCoreApplication &app) {
    // The session may end the process right after this: what the clean-up needs is done before it returns.
    if (auto *gui = qobject_cast<QGuiApplication *>(&app)) {
        QObject::connect(gui, &QGuiApplication::commitDataRequest, gui,
                         [](QSessionManager &) { ExitCleanup::runNow(); });
    }
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [] { ExitCleanup::runNow(); });
    TerminationSignals::install(&app, [] { ExitCleanup::runNow(); });
}
