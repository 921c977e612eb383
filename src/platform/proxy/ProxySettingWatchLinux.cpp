// GIO first: its headers use names that Qt defines as macros.
#include <gio/gio.h>

#include "platform/proxy/ProxySettingWatchLinux.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <vector>

namespace {
constexpr const char *kSchemas[] = {"org.gnome.system.proxy", "org.gnome.system.proxy.http",
                                    "org.gnome.system.proxy.https"};
} // namespace

struct ProxySettingWatchLinux::Gnome {
    struct Watched {
        GSettings *settings;
        gulong handler;
    };
    std::vector<Watched> watched;

    static void onChanged(GSettings *, gchar *, gpointer self) {
        emit static_cast<ProxySettingWatchLinux *>(self)->changed();
    }

    explicit Gnome(ProxySettingWatchLinux *owner) {
        GSettingsSchemaSource *source = g_settings_schema_source_get_default();
        for (const char *id : kSchemas) {
            // GSettings ends the process on a schema it does not know.
            GSettingsSchema *schema = source ? g_settings_schema_source_lookup(source, id, TRUE) : nullptr;
            if (!schema)
                continue;
            GSettings *settings = g_settings_new_full(schema, nullptr, nullptr);
            // A backend tells only of keys that were read since the handler was connected.
            const gulong handler = g_signal_connect(settings, "changed", G_CALLBACK(onChanged), owner);
            gchar **keys = g_settings_schema_list_keys(schema);
            for (gchar **key = keys; key && *key; ++key)
                g_variant_unref(g_settings_get_value(settings, *key));
            g_strfreev(keys);
            g_settings_schema_unref(schema);
            watched.push_back({settings, handler});
        }
    }
    ~Gnome() {
        for (const Watched &w : watched) {
            g_signal_handler_disconnect(w.settings, w.handler);
            g_object_unref(w.settings);
        }
    }
};

std::unique_ptr<ProxySettingWatch> ProxySettingWatch::create() {
    return std::make_unique<ProxySettingWatchLinux>();
}

ProxySettingWatchLinux::ProxySettingWatchLinux(QString kioslaverc, QObject *parent)
    : ProxySettingWatch(parent),
      m_kioslaverc(kioslaverc.isEmpty()
                       ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                             QStringLiteral("/kioslaverc")
                       : std::move(kioslaverc)) {
    connect(&m_files, &QFileSystemWatcher::fileChanged, this, &ProxySettingWatchLinux::onKdeFile);
    // Another file of the folder may have come or gone; only the arrival of kioslaverc counts.
    connect(&m_files, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (QFileInfo::exists(m_kioslaverc))
            onKdeFile();
    });
}

ProxySettingWatchLinux::~ProxySettingWatchLinux() = default;

void ProxySettingWatchLinux::start() {
    if (m_started)
        return;
    m_started = true;
    m_gnome = std::make_unique<Gnome>(this);
    watchKdeFile();
}

void ProxySettingWatchLinux::stop() {
    if (!m_started)
        return;
    m_started = false;
    m_gnome.reset();
    if (!m_files.files().isEmpty())
        m_files.removePaths(m_files.files());
    if (!m_files.directories().isEmpty())
        m_files.removePaths(m_files.directories());
}

// kwriteconfig replaces the file rather than writing into it, which ends a watch on the file: the file is
// watched again after each change, and its folder while it does not exist.
void ProxySettingWatchLinux::watchKdeFile() {
    const QString folder = QFileInfo(m_kioslaverc).absolutePath();
    if (QFileInfo::exists(m_kioslaverc)) {
        if (!m_files.files().contains(m_kioslaverc))
            m_files.addPath(m_kioslaverc);
        if (m_files.directories().contains(folder))
            m_files.removePath(folder);
    } else if (!m_files.directories().contains(folder) && QFileInfo(folder).isDir()) {
        m_files.addPath(folder);
    }
}

void ProxySettingWatchLinux::onKdeFile() {
    if (!m_started)
        return;
    watchKdeFile();
    emit changed();
}
