#include "StartupRepairFile.h"

// A batch file in the Startup folder that switches the Internet Settings proxy off at every logon.
std::unique_ptr<StartupRepair> StartupRepair::create() {
    const QString folder = qEnvironmentVariable("APPDATA") +
                           QStringLiteral("\\Microsoft\\Windows\\Start Menu\\Programs\\Startup");
    return std::make_unique<StartupRepairFile>(
        folder, folder + QStringLiteral("\\开机自动清除IE代理.bat"),
        QByteArrayLiteral("reg add \"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\" "
                          "/v ProxyEnable /t REG_DWORD /d 0 /f"));
}
