/*
 * Keeps the core's configuration in a private directory below the user's runtime directory.
 * write() checks that directory each time before it touches the file, then clears a target that is
 * not a regular file and puts the new content in place through a temporary file and a rename.
 */
#include "platform/core/CoreConfigFileLinux.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kFileName = QStringLiteral("system_proxy.json");

QString systemError(const QString &what, int code) {
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code));
}
} // namespace

std::unique_ptr<CoreConfigFile> CoreConfigFile::create() {
    return std::make_unique<CoreConfigFileLinux>(CoreConfigFileLinux::defaultDirectory());
}

CoreConfigFileLinux::CoreConfigFileLinux(QString directory) : m_directory(std::move(directory)) {}

QString CoreConfigFileLinux::defaultDirectory() {
    // Qt makes sure the runtime location exists, is owned by the user and is 0700.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // An empty location stays empty so that checkDirectory refuses it; adding the folder would
    // give "/norvel" at the file system root.
    return runtime.isEmpty() ? QString() : runtime + QStringLiteral("/norvel");
}

QString CoreConfigFileLinux::path() const {
    return m_directory + u'/' + kFileName;
}

PlatformResult CoreConfigFileLinux::checkDirectory() const {
    if (m_directory.isEmpty())
        return PlatformResult::failure(QStringLiteral("no per-user runtime directory"));
    const QByteArray dir = QFile::encodeName(m_directory);
    // An existing entry is no error yet, as the checks below decide whether it can be used. mkdir
    // makes only the last level, so a missing parent fails here.
    if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST)
        return PlatformResult::failure(systemError(QStringLiteral("cannot create ") + m_directory, errno));
    struct stat info {};
    // lstat looks at a link itself, so a link to a directory fails the next check.
    if (::lstat(dir.constData(), &info) != 0)
        return PlatformResult::failure(systemError(QStringLiteral("cannot inspect ") + m_directory, errno));
    if (!S_ISDIR(info.st_mode))
        return PlatformResult::failure(m_directory +
                                       QStringLiteral(" is not a directory (a link?); refused"));
    if (info.st_uid != ::geteuid())
        return PlatformResult::failure(m_directory + QStringLiteral(" belongs to another user; refused"));
    // 077 covers the group and other bits: 0755 leaves 055 and is tightened to 0700, while 0700
    // leaves 0 and is kept.
    if ((info.st_mode & 077) != 0 && ::chmod(dir.constData(), 0700) != 0)
        return PlatformResult::failure(systemError(QStringLiteral("cannot restrict ") + m_directory, errno));
    return PlatformResult::success();
}

PlatformResult CoreConfigFileLinux::write(const QByteArray &bytes) {
    const PlatformResult directory = checkDirectory();
    if (!directory.ok)
        return directory;

    // QSaveFile writes through a link at the target; remove a link so the rename replaces it instead.
    const QByteArray target = QFile::encodeName(path());
    struct stat info {};
    if (::lstat(target.constData(), &info) == 0 && !S_ISREG(info.st_mode) &&
        ::unlink(target.constData()) != 0)
        return PlatformResult::failure(systemError(QStringLiteral("cannot remove ") + path(), errno));

    QSaveFile file(path());
    if (!file.open(QIODevice::WriteOnly))
        return PlatformResult::failure(QStringLiteral("cannot write ") + path() + QStringLiteral(": ") +
                                       file.errorString());
    // Set on the temporary file before the content goes in, so that the bytes are not written
    // under wider permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Until commit() renames the temporary file, the earlier file stays as it was, so a short
    // write does not damage it.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return PlatformResult::failure(QStringLiteral("cannot write ") + path() + QStringLiteral(": ") +
                                       file.errorString());
    return PlatformResult::success();
}

PlatformResult CoreConfigFileLinux::remove() {
    // unlink removes a link planted at the name, never what it points to.
    const QByteArray target = QFile::encodeName(path());
    // ENOENT also covers a directory that was never made, so this succeeds before the first write.
    if (::unlink(target.constData()) != 0 && errno != ENOENT)
        return PlatformResult::failure(systemError(QStringLiteral("cannot remove ") + path(), errno));
    return PlatformResult::success();
}
