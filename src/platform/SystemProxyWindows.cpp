/*
 * Hands the restoring base class a single WinINet backend, and reads the current state itself
 * without going through that backend. The read happens in the calling turn, and the state it fills
 * is delivered later through the context's event loop.
 */
#include "platform/SystemProxyWindows.h"

#include "core/common/DebugLog.h"
#include "platform/WinInetProxyBackend.h"
#include "platform/WinInetSettingJson.h"
#include "platform/win32/WinInetProxy.h"

#include <QMetaObject>
#include <QObject>

std::unique_ptr<SystemProxy> SystemProxy::create() {
    return std::make_unique<SystemProxyWindows>();
}

SystemProxyWindows::SystemProxyWindows(QString savedPath) : RestoringSystemProxy(std::move(savedPath)) {}

RestoringSystemProxy::Backends SystemProxyWindows::backends(QString &) {
    return {std::make_shared<WinInetProxyBackend>()};
}

void SystemProxyWindows::current(QObject *context, StateDone done) {
    WinInetProxy::ConnectionSetting lan;
    std::wstring error;
    SystemProxyState state;
    // The empty connection name stands for the LAN entry. A failed read leaves the default state,
    // so the caller still gets an answer.
    if (WinInetProxy::read(std::wstring(), lan, error))
        state = WinInetSettingJson::stateOf({lan});
    else
        DebugLog::write(QStringLiteral("⚠️ system proxy setting could not be read: ") +
                        QString::fromStdWString(error));
    // The WinINet call returns at once; the answer still arrives from the event loop like every other one.
    QMetaObject::invokeMethod(
        context,
        [done = std::move(done), state]() {
            if (done)
                done(state);
        },
        Qt::QueuedConnection);
}
