#include "platform/repair/StartupRepairFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

StartupRepairFile::StartupRepairFile(QString folder, QString scriptPath, QByteArray content,
                                     Folder folderMode)
    : m_folder(std::move(folder)), m_path(std::move(scriptPath)), m_content(std::move(content)),
      m_createFolder(folderMode == Folder::Create) {}

QString StartupRepairFile::folder() const {
    return m_folder;
}

QString StartupRepairFile::scriptPath() const {
    return m_path;
}

QByteArray StartupRepairFile::content() const {
    return m_content;
}

bool StartupRepairFile::exists() const {
    return QFileInfo(m_path).isFile();
}

PlatformResult StartupRepairFile::write() {
    // An empty script would stand in for a repair that never runs.
    if (m_content.isEmpty())
        return PlatformResult::failure(QStringLiteral("no repair script could be made for ") + m_path);
    if (m_createFolder && !QDir().mkpath(m_folder))
        return PlatformResult::failure(QStringLiteral("cannot create ") + m_folder);
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_content) != m_content.size() || !file.commit())
        return PlatformResult::failure(QStringLiteral("cannot write ") + m_path + QStringLiteral(": ") +
                                       file.errorString());
    return PlatformResult::success();
}
