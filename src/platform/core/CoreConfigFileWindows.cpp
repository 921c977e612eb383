#include "platform/core/CoreConfigFileWindows.h"

#include "platform/core/win32/Win32Files.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

std::unique_ptr<CoreConfigFile> CoreConfigFile::create() {
    return std::make_unique<CoreConfigFileWindows>();
}

QString CoreConfigFileWindows::path() const {
    return QDir::toNativeSeparators(QDir::tempPath()) + QStringLiteral("\\system_proxy.json");
}

PlatformResult CoreConfigFileWindows::write(const QByteArray &bytes) {
    // QSaveFile writes through a link at the target; with the link gone the rename puts a new file there.
    std::wstring error;
    if (!Win32Files::removeLink(path().toStdWString(), error))
        return PlatformResult::failure(QString::fromStdWString(error));
    QSaveFile file(path());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return PlatformResult::failure(QStringLiteral("cannot write ") + path() + QStringLiteral(": ") +
                                       file.errorString());
    return PlatformResult::success();
}

PlatformResult CoreConfigFileWindows::remove() {
    // A link is removed itself; a plain file is deleted.
    std::wstring error;
    if (!Win32Files::removeLink(path().toStdWString(), error))
        return PlatformResult::failure(QString::fromStdWString(error));
    QFile file(path());
    if (file.exists() && !file.remove())
        return PlatformResult::failure(QStringLiteral("cannot remove ") + path() + QStringLiteral(": ") +
                                       file.errorString());
    return PlatformResult::success();
}
