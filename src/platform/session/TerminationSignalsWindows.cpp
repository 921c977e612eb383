#include "platform/session/TerminationSignals.h"

#include "platform/session/win32/Win32Console.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace {
QPointer<QObject> g_context;
std::function<void()> g_cleanUp;

// Called on the system's handler thread: the clean-up runs on the client's own thread, and the handler
// waits for it, since the process ends as soon as the handler returns.
void onConsoleEnd() {
    if (!g_context || !g_cleanUp)
        return;
    QMetaObject::invokeMethod(g_context, g_cleanUp, Qt::BlockingQueuedConnection);
}
} // namespace

void TerminationSignals::install(QObject *context, std::function<void()> cleanUp) {
    g_context = context;
    g_cleanUp = std::move(cleanUp);
    Win32Console::onConsoleEnd(&onConsoleEnd);
}
