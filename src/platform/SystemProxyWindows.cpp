#include "SystemProxyWindows.h"

#include "win32/WinInetProxy.h"

#include <QMetaObject>
#include <QObject>

namespace {
// Addresses on this machine, and plain host names ("<local>"), never go through the proxy.
const QString kBypass = QStringLiteral("localhost;127.*;[::1];<local>");

// The WinINet calls return at once; the answer still arrives from the event loop like every other one.
void answerLater(QObject *context, SystemProxy::Done done, bool ok, const std::wstring &error) {
    const PlatformResult result =
        ok ? PlatformResult::success()
           : PlatformResult::failure(QStringLiteral("system proxy setting failed: ") +
                                     QString::fromStdWString(error));
    QMetaObject::invokeMethod(
        context,
        [done, result]() {
            if (done)
                done(result);
        },
        Qt::QueuedConnection);
}
} // namespace

std::unique_ptr<SystemProxy> SystemProxy::create() {
    return std::make_unique<SystemProxyWindows>();
}

void SystemProxyWindows::set(const QString &host, quint16 port, QObject *context, Done done) {
    std::wstring error;
    const std::wstring server = QStringLiteral("%1:%2").arg(host).arg(port).toStdWString();
    const bool ok = WinInetProxy::enable(server, kBypass.toStdWString(), error);
    answerLater(context, std::move(done), ok, error);
}

void SystemProxyWindows::clear(QObject *context, Done done) {
    std::wstring error;
    const bool ok = WinInetProxy::disable(error);
    answerLater(context, std::move(done), ok, error);
}
