#pragma once

#include "platform/repair/StartupRepair.h"

#include <functional>

// A logon script kept as one file; the operating system decides the folder, the name and the content.
class StartupRepairFile : public StartupRepair {
public:
    // With `createFolder`, a missing folder is made before writing (a fresh account has no autostart
    // folder); without it the paths are used exactly as given.
    enum class Folder { UseAsIs, Create };
    StartupRepairFile(QString folder, QString scriptPath, QByteArray content,
                      Folder folderMode = Folder::UseAsIs);
    // For a content that follows a setting of the client (the port its proxy is on): asked each time.
    StartupRepairFile(QString folder, QString scriptPath, std::function<QByteArray()> content,
                      Folder folderMode = Folder::UseAsIs);

    QString folder() const override;
    QString scriptPath() const override;
    QByteArray content() const override;
    bool exists() const override;
    bool isCurrent() const override;
    PlatformResult write() override;

private:
    QString m_folder;
    QString m_path;
    std::function<QByteArray()> m_content;
    bool m_createFolder;
};
