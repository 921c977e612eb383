#include "platform/StartupRepairFile.h"

#include "platform/win32/RepairScript.h"

// A batch file in the Startup folder that switches the Internet Settings proxy off at every logon.
std::unique_ptr<StartupRepair> StartupRepair::create() {
    const QString folder =
        qEnvironmentVariable("APPDATA") + QString::fromWCharArray(RepairScript::kStartupFolder);
    return std::make_unique<StartupRepairFile>(
        folder, folder + u'\\' + QString::fromWCharArray(RepairScript::kFileName),
        QByteArray(RepairScript::kContent));
}
