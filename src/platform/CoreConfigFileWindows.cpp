/*
 * Replaces one fixed file in the temp folder with the bytes it is given and reports a failure
 * together with the path.
 */
#include "CoreConfigFileWindows.h"

#include <QDir>
#include <QSaveFile>

std::unique_ptr<CoreConfigFile> CoreConfigFile::create() {
    return std::make_unique<CoreConfigFileWindows>();
}

QString CoreConfigFileWindows::path() const {
    return QDir::toNativeSeparators(QDir::tempPath()) + QStringLiteral("\\system_proxy.json");
}

PlatformResult CoreConfigFileWindows::write(const QByteArray &bytes) {
    QSaveFile file(path());
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves the
    // earlier file whole.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return PlatformResult::failure(QStringLiteral("cannot write ") + path() + QStringLiteral(": ") +
                                       file.errorString());
    return PlatformResult::success();
}
