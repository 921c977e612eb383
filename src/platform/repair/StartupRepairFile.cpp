/*
 * Keeps a logon script as one file that is compared and replaced as a whole. The wanted bytes come
 * from a function that content(), isCurrent() and write() call anew, so a file that was current
 * can become outdated without being touched.
 */
#include "platform/repair/StartupRepairFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// Wraps fixed bytes in a function, so the methods handle both kinds of content alike.
StartupRepairFile::StartupRepairFile(QString folder, QString scriptPath, QByteArray content,
                                     Folder folderMode)
    : StartupRepairFile(
          std::move(folder), std::move(scriptPath), [content = std::move(content)] { return content; },
          folderMode) {}

StartupRepairFile::StartupRepairFile(QString folder, QString scriptPath, std::function<QByteArray()> content,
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
    return m_content();
}

bool StartupRepairFile::exists() const {
    // A folder at this path counts as no script.
    return QFileInfo(m_path).isFile();
}

bool StartupRepairFile::isCurrent() const {
    // Asked once, so the size and the bytes are compared against the same content. Empty content
    // is never current, even beside an empty file.
    const QByteArray content = m_content();
    QFile file(m_path);
    // Read only when the size matches: the file is not ours to load whatever its size.
    return !content.isEmpty() && QFileInfo(m_path).isFile() && file.size() == content.size() &&
           file.open(QIODevice::ReadOnly) && file.readAll() == content;
}

PlatformResult StartupRepairFile::write() {
    const QByteArray content = m_content();
    // An empty script would stand in for a repair that never runs.
    if (content.isEmpty())
        return PlatformResult::failure(QStringLiteral("no repair script could be made for ") + m_path);
    if (m_createFolder && !QDir().mkpath(m_folder))
        return PlatformResult::failure(QStringLiteral("cannot create ") + m_folder);
    // QSaveFile writes to a temporary file and puts it in place only in commit(), so a failed or
    // short write leaves the earlier script as it was.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return PlatformResult::failure(QStringLiteral("cannot write ") + m_path + QStringLiteral(": ") +
                                       file.errorString());
    return PlatformResult::success();
}
