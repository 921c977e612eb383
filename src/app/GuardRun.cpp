/*
 * Waits beside a connected client and, if it ends without a word, gives back the proxy setting and
 * ends the cores. run() creates the application object, then the platform services, and blocks in
 * the event loop; start() only hooks the client's end, so the work happens inside that loop. The
 * restore and the ending of the cores share one countdown, and the last answer hands over the exit
 * code unless the time limit comes first.
 */
#include "app/GuardRun.h"

#include "app/AppNames.h"
#include "app/RestoreProxyRun.h"
#include "app/SingleInstance.h"
#include "core/common/DebugLog.h"
#include "platform/CommandResult.h"
#include "platform/core/CoreProcesses.h"
#include "platform/proxy/SystemProxy.h"
#include "platform/session/ConnectionGuard.h"
#include "platform/session/GuardedClient.h"
#include "platform/session/InstanceLock.h"
#include "platform/session/ParentConsole.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

static_assert(std::chrono::milliseconds(GuardRun::kGiveUpAfterClient) < std::chrono::seconds(5));

bool GuardRun::requested(int argc, char **argv) {
    // The client puts the option first; anywhere else it is no guard's command line.
    return argc > 1 && ConnectionGuard::kOption.toLatin1() == argv[1];
}

int GuardRun::run(int argc, char **argv) {
    ParentConsole::attach();
    QCoreApplication app(argc, argv);
    AppNames::apply();
    QString error;
    // mid(1) drops the program name only, so the list still begins with the guard's option.
    const std::unique_ptr<GuardedClient> client =
        GuardedClient::create(QCoreApplication::arguments().mid(1), error);
    if (!client) {
        DebugLog::write(u"guard: ❌ "_s + error);
        return 2;
    }
    const auto lock = InstanceLock::create(SingleInstance::defaultKey());
    const auto proxy = SystemProxy::create();
    const auto cores = CoreProcesses::create();
    bool restoring = false;
    start(*client, *lock, *proxy, *cores, &app, restoring,
          [](int exitCode) { QCoreApplication::exit(exitCode); });
    // While it waits there is nothing of its own to end.
    RestoreProxyRun::finishClearOnEnd(app, *proxy, restoring);
    return QCoreApplication::exec();
}

// The references are kept for the later callbacks, not copied: they must outlive the client's end
// and both answers. In run() they belong to locals that live until exec() returns.
void GuardRun::start(GuardedClient &client, InstanceLock &lock, SystemProxy &proxy, CoreProcesses &cores,
                     QObject *context, bool &restoring, std::function<void(int)> done) {
    QObject::connect(
        &client, &GuardedClient::ended, context,
        [&lock, &proxy, &cores, context, &restoring, done](GuardedClient::End how) {
            if (how == GuardedClient::End::Done) {
                done(0);
                return;
            }
            DebugLog::write(u"guard: the client ended while connected; giving the network back"_s);
            // Set before the restore starts, so the limit counts from the client's end.
            QTimer::singleShot(kGiveUpAfterClient, context, [done] {
                DebugLog::write(u"guard: ❌ the restore did not finish in time; giving up"_s);
                done(1);
            });
            // Both the restore and the end of the cores answer before the guard goes.
            auto remaining = std::make_shared<int>(1);
            // The worst code wins: a restore with 0 and cores that could not be ended with 1 give
            // qMax(0, 1) = 1.
            auto exitCode = std::make_shared<int>(0);
            auto finished = [remaining, exitCode, done, &restoring](int code) {
                *exitCode = qMax(*exitCode, code);
                if (--*remaining > 0)
                    return;
                // Cleared before done(), which may quit the loop, so the end of the process finds
                // no restore left to finish.
                restoring = false;
                done(*exitCode);
            };
            restoring = RestoreProxyRun::start(lock, proxy, context, finished);
            if (!restoring)
                return; // a newer client holds the lock: the setting and the cores are its own
            // Counted before killAll(): were it to answer at once, the count would go from 2 to 1
            // and still wait for the restore.
            ++*remaining;
            cores.killAll(context, [finished](const CommandResult &result) {
                if (!result.started)
                    DebugLog::write(u"guard: ❌ cannot end the client's cores: "_s + result.error);
                else if (result.exitCode == 0)
                    DebugLog::write(u"guard: ✅ the client's cores are ended"_s);
                finished(result.started ? 0 : 1);
            });
        },
        Qt::SingleShotConnection);
}
