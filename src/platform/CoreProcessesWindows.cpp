#include "ChildCoreProcesses.h"

#include <QDir>

// .\xray-core\xray.exe under the working directory; taskkill ends every xray.exe by name.
std::unique_ptr<CoreProcesses> CoreProcesses::create() {
    return std::make_unique<ChildCoreProcesses>(
        QDir::toNativeSeparators(QDir::current().absoluteFilePath(QStringLiteral("xray-core/xray.exe"))),
        CommandRunner::Command{QStringLiteral("taskkill"),
                               {QStringLiteral("/F"), QStringLiteral("/IM"), QStringLiteral("xray.exe")}});
}
