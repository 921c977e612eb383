#include "platform/launch/LaunchAtLoginLinux.h"

#include "platform/repair/AutostartEntry.h"
#include "platform/repair/StartupRepairFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

#include <glib.h>

#include <memory>
#include <optional>

namespace {
constexpr const char *kGroup = "Desktop Entry";

struct KeyFileDeleter {
    void operator()(GKeyFile *file) const { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileDeleter>;

// The entry as the desktop reads it, with GLib's own desktop-file reader; null when it is not there or not
// a desktop entry at all.
KeyFile load(const QString &path) {
    KeyFile file(g_key_file_new());
    if (!g_key_file_load_from_file(file.get(), QFile::encodeName(path).constData(), G_KEY_FILE_NONE,
                                   nullptr) ||
        !g_key_file_has_group(file.get(), kGroup))
        return nullptr;
    return file;
}

// A boolean key; nullopt when it is missing or not a boolean.
std::optional<bool> boolean(GKeyFile *file, const char *key) {
    GError *error = nullptr;
    const gboolean value = g_key_file_get_boolean(file, kGroup, key, &error);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    return value != FALSE;
}

QString text(GKeyFile *file, const char *key) {
    gchar *value = g_key_file_get_string(file, kGroup, key, nullptr);
    const QString result = value ? QString::fromUtf8(value) : QString();
    g_free(value);
    return result;
}
} // namespace

std::unique_ptr<LaunchAtLogin> LaunchAtLogin::create() {
    return std::make_unique<LaunchAtLoginLinux>(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/autostart"),
        QCoreApplication::applicationFilePath());
}

LaunchAtLoginLinux::LaunchAtLoginLinux(QString folder, QString clientPath)
    : m_folder(std::move(folder)), m_clientPath(std::move(clientPath)) {}

QString LaunchAtLoginLinux::entryPath() const {
    return m_folder + u'/' + kFileName;
}

QByteArray LaunchAtLoginLinux::content() const {
    return AutostartEntry::content(kEntryName, m_clientPath, kOption, AutostartEntry::Listing::Listed);
}

// Hidden=true means deleted to the desktop; GNOME's list of start-up programs switches an entry off with
// X-GNOME-Autostart-enabled=false.
bool LaunchAtLoginLinux::isEnabled() const {
    const KeyFile file = load(entryPath());
    if (!file)
        return false;
    return !boolean(file.get(), "Hidden").value_or(false) &&
           boolean(file.get(), "X-GNOME-Autostart-enabled").value_or(true);
}

PlatformResult LaunchAtLoginLinux::enable() {
    // The file is written whole, so an entry the desktop had switched off is on again.
    return StartupRepairFile(m_folder, entryPath(), content(), StartupRepairFile::Folder::Create).write();
}

PlatformResult LaunchAtLoginLinux::disable() {
    QFile entry(entryPath());
    if (!entry.exists() || entry.remove())
        return PlatformResult::success();
    return PlatformResult::failure(QStringLiteral("cannot remove ") + entryPath() + QStringLiteral(": ") +
                                   entry.errorString());
}

// An entry the user switched off stays as it is: writing it would switch it on again.
PlatformResult LaunchAtLoginLinux::followClient() {
    if (!isEnabled())
        return PlatformResult::success();
    const KeyFile file = load(entryPath());
    if (file && text(file.get(), "TryExec") == m_clientPath)
        return PlatformResult::success();
    return enable();
}
