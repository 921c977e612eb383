#include "ChildCoreProcesses.h"

#include <QDir>

#include <unistd.h>

// ./xray-core/xray under the working directory; every process named exactly "xray" of this user ends.
std::unique_ptr<CoreProcesses> CoreProcesses::create() {
    return std::make_unique<ChildCoreProcesses>(
        QDir::current().absoluteFilePath(QStringLiteral("xray-core/xray")),
        CommandRunner::Command{QStringLiteral("pkill"),
                               {QStringLiteral("-KILL"), QStringLiteral("-x"), QStringLiteral("-U"),
                                QString::number(::getuid()), QStringLiteral("xray")}});
}
