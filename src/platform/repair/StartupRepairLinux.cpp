#include "platform/repair/StartupRepairFile.h"

#include "platform/repair/AutostartEntry.h"

#include <QCoreApplication>
#include <QStandardPaths>

// An XDG autostart entry that runs the client's repair mode at every login: the user's own proxy setting
// back, or only the client's own switched off. Skipped by the desktop when the client is no longer there.
std::unique_ptr<StartupRepair> StartupRepair::create() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/autostart");
    return std::make_unique<StartupRepairFile>(
        folder, folder + QStringLiteral("/norvel-proxy-off.desktop"),
        AutostartEntry::content(QCoreApplication::applicationFilePath()), StartupRepairFile::Folder::Create);
}
