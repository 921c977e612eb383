#include "platform/ChildCoreProcesses.h"
#include "platform/CoreExecutable.h"
#include "platform/ProcessKillLinux.h"

// xray-core/xray under the working directory, else beside the client; every process named exactly "xray"
// of this user ends.
std::unique_ptr<CoreProcesses> CoreProcesses::create() {
    return std::make_unique<ChildCoreProcesses>(
        CoreExecutable::locate(QStringLiteral("xray")),
        ChildCoreProcesses::KillInProcess([]() { return killProcessesNamed(QByteArrayLiteral("xray")); }),
        ChildCoreProcesses::AnyLeft([]() { return anyProcessNamed(QByteArrayLiteral("xray")); }));
}
