#include "platform/core/ChildCoreProcesses.h"
#include "platform/core/CoreExecutable.h"
#include "platform/core/ProcessKillLinux.h"

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

// xray-core/xray beside the client, else under the working directory; every process named exactly "xray"
// of this user ends. The core gets SIGKILL when the client dies, however it dies.
std::unique_ptr<CoreProcesses> CoreProcesses::create() {
    auto processes = std::make_unique<ChildCoreProcesses>(
        CoreExecutable::locate(QStringLiteral("xray")),
        ChildCoreProcesses::KillInProcess([]() { return killProcessesNamed(QByteArrayLiteral("xray")); }),
        ChildCoreProcesses::AnyLeft([]() { return anyProcessNamed(QByteArrayLiteral("xray")); }));
    ChildCoreProcesses::DiesWithClient tie;
    tie.beforeStart = [](QProcess &process) {
        const pid_t client = ::getpid();
        // In the child between fork and exec: async-signal-safe calls only.
        process.setChildProcessModifier([client] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The client may have died before the line above: then nobody would send the signal.
            if (::getppid() != client)
                ::_exit(1);
        });
    };
    processes->setDiesWithClient(std::move(tie));
    return processes;
}
