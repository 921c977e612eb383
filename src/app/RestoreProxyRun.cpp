#include "app/RestoreProxyRun.h"

#include "app/AppNames.h"
#include "app/SingleInstance.h"
#include "core/common/DebugLog.h"
#include "platform/proxy/SystemProxy.h"
#include "platform/session/InstanceLock.h"
#include "platform/session/ParentConsole.h"
#include "platform/session/TerminationSignals.h"

#include <QCoreApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

bool RestoreProxyRun::requested(int argc, char **argv) {
    const QByteArray option = kOption.toLatin1();
    for (int i = 1; i < argc; ++i) {
        if (option == argv[i])
            return true;
    }
    return false;
}

int RestoreProxyRun::run(int argc, char **argv) {
    ParentConsole::attach();
    // No GUI: at logon there may be no display yet, and nothing here is shown.
    QCoreApplication app(argc, argv);
    AppNames::apply();
    const auto lock = InstanceLock::create(SingleInstance::defaultKey());
    const auto proxy = SystemProxy::create();
    const bool clearing = start(*lock, *proxy, &app, [](int exitCode) { QCoreApplication::exit(exitCode); });
    finishClearOnEnd(app, *proxy, clearing);
    return QCoreApplication::exec();
}

// The session may end while the setting is being written back (a logoff right after the logon): the clear is
// finished before the process goes, never left with part of it written.
void RestoreProxyRun::finishClearOnEnd(QCoreApplication &app, SystemProxy &proxy, const bool &clearing) {
    TerminationSignals::install(&app, [&clearing, &proxy] {
        if (!clearing)
            return;
        const PlatformResult result = proxy.clearNow();
        if (!result.ok)
            DebugLog::write(u"restore-proxy: ❌ "_s + result.error);
    });
}

bool RestoreProxyRun::start(InstanceLock &lock, SystemProxy &proxy, QObject *context,
                            std::function<void(int)> done) {
    QString error;
    const InstanceLock::State state = lock.tryLock(error);
    if (state != InstanceLock::State::Acquired) {
        const bool another = state == InstanceLock::State::HeldByAnother;
        DebugLog::write(another ? u"restore-proxy: another client of this user is running; nothing done"_s
                                : u"restore-proxy: ❌ cannot tell whether a client is running ("_s + error +
                                      u"); nothing done"_s);
        QTimer::singleShot(0, context, [done, another] { done(another ? 0 : 1); });
        return false;
    }
    // The lock stays taken until the process ends, so that a client started meanwhile waits for this.
    proxy.clear(context, [done](const PlatformResult &result) {
        if (!result.ok)
            DebugLog::write(u"restore-proxy: ❌ "_s + result.error);
        done(result.ok ? 0 : 1);
    });
    return true;
}
