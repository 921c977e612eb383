/*
 * Stores one JSON object in the file at m_path and keeps no copy in memory, so load(), save() and
 * remove() each look at the disk afresh. An empty path means there is nowhere to store: load()
 * then gives none, save() fails and remove() succeeds. Problems met while loading end in a log
 * line and no value, while save() and remove() hand theirs back to the caller as a failure with
 * its text.
 */
#include "platform/proxy/SavedProxySetting.h"

#include "core/common/DebugLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
const QString kFileName = QStringLiteral("saved-system-proxy.json");
// Larger than any real setting; a bigger file is not ours to parse.
constexpr qint64 kMaxFileSize = 1024 * 1024;

// A link, a junction or a shortcut at the name would send the write or the read elsewhere.
bool isPlanted(const QFileInfo &info) {
    // Junctions need their own test because Qt does not report them as symbolic links. The last
    // test catches a directory or other special entry at the name. A name with nothing behind it
    // is not planted, so a first save can go ahead.
    return info.isSymLink() || info.isJunction() || (info.exists() && !info.isFile());
}

void logIgnored(const QString &path, const QString &why) {
    DebugLog::write(QStringLiteral("⚠️ saved system proxy setting ignored (%1): %2").arg(path, why));
}
} // namespace

SavedProxySetting::SavedProxySetting(QString path) : m_path(std::move(path)) {}

QString SavedProxySetting::defaultPath() {
    // Qt builds this location from the application's name and organization, so those must be set
    // before the call. Without a location the result is empty rather than "/" plus the file name,
    // which would point at the root.
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return directory.isEmpty() ? QString() : directory + u'/' + kFileName;
}

std::optional<QJsonObject> SavedProxySetting::load() const {
    if (m_path.isEmpty())
        return std::nullopt;
    const QFileInfo info(m_path);
    // exists() follows a link, so a link whose target is gone looks like a missing file. The
    // second test sends it on to be logged as planted; only a plainly absent file returns without
    // a log line.
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    if (isPlanted(info)) {
        logIgnored(m_path, QStringLiteral("not a regular file"));
        return std::nullopt;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        logIgnored(m_path, file.errorString());
        return std::nullopt;
    }
    // Checked before readAll() takes the whole file into memory. A file of exactly 1048576 bytes
    // still passes.
    if (file.size() > kMaxFileSize) {
        logIgnored(m_path, QStringLiteral("too large"));
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // An empty file ends here too, as a parse error. A top-level array parses without error, so it
    // needs the separate object test and its own text.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        logIgnored(m_path, error.error != QJsonParseError::NoError ? error.errorString()
                                                                   : QStringLiteral("not a JSON object"));
        return std::nullopt;
    }
    return document.object();
}

PlatformResult SavedProxySetting::save(const QJsonObject &setting) const {
    if (m_path.isEmpty())
        return PlatformResult::failure(QStringLiteral("no per-user data folder for the saved proxy setting"));
    const QFileInfo info(m_path);
    if (isPlanted(info))
        return PlatformResult::failure(m_path + QStringLiteral(" is not a regular file (a link?); refused"));
    // QSaveFile does not create missing folders, so the parent must exist before the open.
    // mkpath() also succeeds when it is already there.
    if (!QDir().mkpath(info.absolutePath()))
        return PlatformResult::failure(QStringLiteral("cannot create ") + info.absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return PlatformResult::failure(QStringLiteral("cannot write ") + m_path + QStringLiteral(": ") +
                                       file.errorString());
    // Before any content reaches the file.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = QJsonDocument(setting).toJson();
    // The bytes go to a temporary file that commit() renames over the old one. After a short write
    // commit() is never reached, the temporary file is discarded and the earlier copy stays
    // intact.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return PlatformResult::failure(QStringLiteral("cannot write ") + m_path + QStringLiteral(": ") +
                                       file.errorString());
    return PlatformResult::success();
}

PlatformResult SavedProxySetting::remove() const {
    if (m_path.isEmpty())
        return PlatformResult::success();
    const QFileInfo info(m_path);
    if (!info.exists() && !info.isSymLink())
        return PlatformResult::success();
    // Removes a link itself, never what it points at.
    QFile file(m_path);
    if (!file.remove())
        return PlatformResult::failure(QStringLiteral("cannot delete ") + m_path + QStringLiteral(": ") +
                                       file.errorString());
    return PlatformResult::success();
}
