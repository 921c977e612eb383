// GIO first: its headers use names that Qt defines as macros.
#include <gio/gio.h>

#include "GnomeProxySettings.h"

#include <QByteArray>

#include <memory>

namespace {
constexpr const char *kProxySchema = "org.gnome.system.proxy";
constexpr const char *kHttpSchema = "org.gnome.system.proxy.http";
constexpr const char *kHttpsSchema = "org.gnome.system.proxy.https";
// Addresses on this machine never go through the proxy.
constexpr const char *kLocalHosts[] = {"localhost", "127.0.0.0/8", "::1", nullptr};

struct SchemaUnref {
    void operator()(GSettingsSchema *schema) const { g_settings_schema_unref(schema); }
};
struct KeyUnref {
    void operator()(GSettingsSchemaKey *key) const { g_settings_schema_key_unref(key); }
};
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct VariantUnref {
    void operator()(GVariant *value) const { g_variant_unref(value); }
};
using Schema = std::unique_ptr<GSettingsSchema, SchemaUnref>;
using Variant = std::unique_ptr<GVariant, VariantUnref>;

// GSettings ends the process on a schema or key it does not know, so every one is looked up first.
Schema lookup(const char *id) {
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    return Schema(source ? g_settings_schema_source_lookup(source, id, TRUE) : nullptr);
}

// One key of one schema; values are checked against the schema, so a write is refused rather than
// reported as a warning on stderr.
class Writer {
public:
    explicit Writer(const char *schemaId) : m_id(schemaId), m_schema(lookup(schemaId)) {
        if (m_schema)
            m_settings.reset(g_settings_new_full(m_schema.get(), nullptr, nullptr));
    }

    // Empty when written, else why not.
    QString write(const char *key, GVariant *floatingValue) const {
        const Variant value(g_variant_ref_sink(floatingValue));
        const QString name = QString::fromLatin1(m_id) + u' ' + QString::fromLatin1(key);
        if (!m_settings)
            return QString::fromLatin1(m_id) + QStringLiteral(" is not installed");
        if (!g_settings_schema_has_key(m_schema.get(), key))
            return name + QStringLiteral(" does not exist");
        const std::unique_ptr<GSettingsSchemaKey, KeyUnref> schemaKey(
            g_settings_schema_get_key(m_schema.get(), key));
        if (!g_variant_is_of_type(value.get(), g_settings_schema_key_get_value_type(schemaKey.get())) ||
            !g_settings_schema_key_range_check(schemaKey.get(), value.get()))
            return name + QStringLiteral(" does not take this value");
        // A key that already holds the value is not written again: each write is a file rewrite (with
        // fsync) or a message to the settings service, and after the first connect only the mode changes.
        const Variant current(g_settings_get_value(m_settings.get(), key));
        if (g_variant_equal(current.get(), value.get()))
            return {};
        if (!g_settings_is_writable(m_settings.get(), key))
            return name + QStringLiteral(" is not writable");
        if (!g_settings_set_value(m_settings.get(), key, value.get()))
            return name + QStringLiteral(" was refused by the settings backend");
        return {};
    }

private:
    const char *m_id;
    Schema m_schema;
    std::unique_ptr<GSettings, ObjectUnref> m_settings;
};

PlatformResult finish(const QString &error) {
    // A backend that writes through a service (dconf) has the change only once this returns.
    g_settings_sync();
    return error.isEmpty() ? PlatformResult::success() : PlatformResult::failure(error);
}
} // namespace

bool GnomeProxySettings::installed() {
    return lookup(kProxySchema) && lookup(kHttpSchema) && lookup(kHttpsSchema);
}

// Key by key rather than as one delayed change: a delayed apply drops a backend's refusal silently.
// The switch comes last so that nothing uses a half-written setting.
PlatformResult GnomeProxySettings::set(const QString &host, quint16 port) {
    const QByteArray hostUtf8 = host.toUtf8();
    const Writer proxy(kProxySchema);
    QString error;
    for (const char *schema : {kHttpSchema, kHttpsSchema}) {
        const Writer scheme(schema);
        if (error.isEmpty())
            error = scheme.write("host", g_variant_new_string(hostUtf8.constData()));
        if (error.isEmpty())
            error = scheme.write("port", g_variant_new_int32(port));
    }
    if (error.isEmpty())
        error = proxy.write("ignore-hosts", g_variant_new_strv(kLocalHosts, -1));
    if (error.isEmpty())
        error = proxy.write("mode", g_variant_new_string("manual"));
    return finish(error);
}

PlatformResult GnomeProxySettings::clear() {
    return finish(Writer(kProxySchema).write("mode", g_variant_new_string("none")));
}
