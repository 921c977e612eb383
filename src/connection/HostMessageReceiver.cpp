#include "connection/HostMessageReceiver.h"

#include "core/common/DebugLog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

HostMessageReceiver::HostMessageReceiver(HostChannel &unhandled) : m_unhandled(unhandled) {}

void HostMessageReceiver::setHandler(const QString &message, std::function<void()> handler) {
    m_handlers.insert(message, std::move(handler));
}

void HostMessageReceiver::send(const QString &message, QObject *context, std::function<void()> done) {
    const auto handler = m_handlers.constFind(message);
    if (handler == m_handlers.cend()) {
        m_unhandled.send(message, context, std::move(done));
        return;
    }
    DebugLog::write(QStringLiteral("host channel %1 received: %2").arg(QLatin1String(kName), message));
    // Like a message to another program, it is handled after the sender has gone on; the sender's `done`
    // follows the handler and never runs once the sender is gone.
    const QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [run = *handler, guard, hasContext = context != nullptr, done = std::move(done)]() {
            if (run)
                run();
            if (done && (!hasContext || guard))
                done();
        },
        Qt::QueuedConnection);
}
