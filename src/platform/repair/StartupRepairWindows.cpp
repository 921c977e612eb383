#include "platform/repair/StartupRepairFile.h"

#include "platform/proxy/ClientProxyPort.h"

#include "platform/repair/win32/RepairScript.h"

#include <QCoreApplication>
#include <QDir>

// A batch file in the Startup folder that repairs the Internet Settings proxy at every logon.
std::unique_ptr<StartupRepair> StartupRepair::create() {
    QString folder = QString::fromStdWString(RepairScript::startupFolder());
    if (folder.isEmpty())
        folder = qEnvironmentVariable("APPDATA") + QString::fromWCharArray(RepairScript::kStartupFolder);
    const QString client = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    // Its fallback compares the proxy with the client's address, whose port may have moved since the start.
    const QString portFile = ClientProxyPort::besideSavedSetting(SavedProxySetting::defaultPath());
    return std::make_unique<StartupRepairFile>(
        folder, folder + u'\\' + QString::fromWCharArray(RepairScript::kFileName), [client, portFile] {
            return QByteArray::fromStdString(
                RepairScript::content(client.toStdWString(), ClientProxyPort(portFile).load()));
        });
}
