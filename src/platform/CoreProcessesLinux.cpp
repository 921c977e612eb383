#include "ChildCoreProcesses.h"
#include "ProcessKillLinux.h"

#include <QDir>

// ./xray-core/xray under the working directory; every process named exactly "xray" of this user ends.
std::unique_ptr<CoreProcesses> CoreProcesses::create() {
    return std::make_unique<ChildCoreProcesses>(
        QDir::current().absoluteFilePath(QStringLiteral("xray-core/xray")),
        ChildCoreProcesses::KillInProcess([]() { return killProcessesNamed(QByteArrayLiteral("xray")); }),
        ChildCoreProcesses::AnyLeft([]() { return anyProcessNamed(QByteArrayLiteral("xray")); }));
}
