// GIO first: its headers use names that Qt defines as macros.
#include <gio/gio.h>

#include "platform/proxy/GnomeProxySettings.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <vector>

namespace {
constexpr const char *kProxySchema = "org.gnome.system.proxy";
constexpr const char *kHttpSchema = "org.gnome.system.proxy.http";
constexpr const char *kHttpsSchema = "org.gnome.system.proxy.https";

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
struct TextFree {
    void operator()(gchar *text) const { g_free(text); }
};
using Schema = std::unique_ptr<GSettingsSchema, SchemaUnref>;
using Settings = std::unique_ptr<GSettings, ObjectUnref>;
using Variant = std::unique_ptr<GVariant, VariantUnref>;

// GSettings ends the process on a schema or key it does not know, so every one is looked up first.
Schema lookup(const char *id) {
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    return Schema(source ? g_settings_schema_source_lookup(source, id, TRUE) : nullptr);
}

// One schema's settings. Values are checked against the schema, so a bad one is refused rather than
// reported as a warning on stderr.
class SchemaSettings {
public:
    explicit SchemaSettings(const char *schemaId) : m_id(schemaId), m_schema(lookup(schemaId)) {
        if (m_schema)
            m_settings.reset(g_settings_new_full(m_schema.get(), nullptr, nullptr));
    }

    QString name(const char *key) const {
        return QString::fromLatin1(m_id) + u' ' + QString::fromLatin1(key);
    }

    // Empty when the key exists with a value of `type`, else why not.
    QString check(const char *key, const GVariantType *type) const {
        if (!m_settings)
            return QString::fromLatin1(m_id) + QStringLiteral(" is not installed");
        if (!g_settings_schema_has_key(m_schema.get(), key))
            return name(key) + QStringLiteral(" does not exist");
        const std::unique_ptr<GSettingsSchemaKey, KeyUnref> schemaKey(
            g_settings_schema_get_key(m_schema.get(), key));
        if (!g_variant_type_equal(g_settings_schema_key_get_value_type(schemaKey.get()), type))
            return name(key) + QStringLiteral(" has another type");
        return {};
    }

    // Null with `error` filled when the key cannot be read as `type`.
    Variant get(const char *key, const GVariantType *type, QString &error) const {
        error = check(key, type);
        return error.isEmpty() ? Variant(g_settings_get_value(m_settings.get(), key)) : Variant();
    }

    // Empty when written, else why not.
    QString write(const char *key, GVariant *value) const {
        QString error = check(key, g_variant_get_type(value));
        if (!error.isEmpty())
            return error;
        const std::unique_ptr<GSettingsSchemaKey, KeyUnref> schemaKey(
            g_settings_schema_get_key(m_schema.get(), key));
        if (!g_settings_schema_key_range_check(schemaKey.get(), value))
            return name(key) + QStringLiteral(" does not take this value");
        // A key that already holds the value is not written again: each write is a file rewrite (with
        // fsync) or a message to the settings service, and after the first connect only the mode changes.
        const Variant current(g_settings_get_value(m_settings.get(), key));
        if (g_variant_equal(current.get(), value))
            return {};
        if (!g_settings_is_writable(m_settings.get(), key))
            return name(key) + QStringLiteral(" is not writable");
        if (!g_settings_set_value(m_settings.get(), key, value))
            return name(key) + QStringLiteral(" was refused by the settings backend");
        return {};
    }

private:
    const char *m_id;
    Schema m_schema;
    Settings m_settings;
};

struct Change {
    const char *schema;
    const char *key;
    Variant value;
};

Change change(const char *schema, const char *key, GVariant *floatingValue) {
    return {schema, key, Variant(g_variant_ref_sink(floatingValue))};
}

QString printed(GVariant *value) {
    const std::unique_ptr<gchar, TextFree> text(g_variant_print(value, FALSE));
    return QString::fromUtf8(text.get());
}

// Key by key rather than as one delayed change: a delayed apply drops a backend's refusal silently. The
// list ends with the switch, so that nothing uses a half-written setting.
PlatformResult apply(const std::vector<Change> &changes) {
    QString error;
    for (const Change &c : changes) {
        error = SchemaSettings(c.schema).write(c.key, c.value.get());
        if (!error.isEmpty())
            break;
    }
    // A backend that writes through a service (dconf) has the change only once this returns, and a
    // refusal there is only a warning on stderr.
    g_settings_sync();
    if (!error.isEmpty())
        return PlatformResult::failure(error);
    // So what counts is what a fresh reader sees, as every other program on the desktop would.
    for (const Change &c : changes) {
        const SchemaSettings fresh(c.schema);
        const Variant now = fresh.get(c.key, g_variant_get_type(c.value.get()), error);
        if (!now)
            return PlatformResult::failure(error);
        if (!g_variant_equal(now.get(), c.value.get()))
            return PlatformResult::failure(
                fresh.name(c.key) + QStringLiteral(" reads back as ") + printed(now.get()) +
                QStringLiteral(" after the write: the settings backend dropped it"));
    }
    return PlatformResult::success();
}

std::vector<Change>
changes(std::initializer_list<std::pair<std::pair<const char *, const char *>, GVariant *>> list) {
    std::vector<Change> result;
    for (const auto &[where, value] : list)
        result.push_back(change(where.first, where.second, value));
    return result;
}

GVariant *stringList(const QStringList &list) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_STRING_ARRAY);
    for (const QString &item : list)
        g_variant_builder_add(&builder, "s", item.toUtf8().constData());
    return g_variant_builder_end(&builder);
}

GVariant *string(const QString &text) {
    return g_variant_new_string(text.toUtf8().constData());
}
} // namespace

bool GnomeProxySettings::installed() {
    return lookup(kProxySchema) && lookup(kHttpSchema) && lookup(kHttpsSchema);
}

PlatformResult GnomeProxySettings::read(Setting &setting) {
    const SchemaSettings proxy(kProxySchema);
    const SchemaSettings http(kHttpSchema);
    const SchemaSettings https(kHttpsSchema);
    QString error;
    auto text = [&error](const SchemaSettings &s, const char *key) {
        const Variant v = error.isEmpty() ? s.get(key, G_VARIANT_TYPE_STRING, error) : Variant();
        return v ? QString::fromUtf8(g_variant_get_string(v.get(), nullptr)) : QString();
    };
    auto number = [&error](const SchemaSettings &s, const char *key) {
        const Variant v = error.isEmpty() ? s.get(key, G_VARIANT_TYPE_INT32, error) : Variant();
        return v ? int(g_variant_get_int32(v.get())) : 0;
    };
    Setting found;
    found.mode = text(proxy, "mode");
    found.autoconfigUrl = text(proxy, "autoconfig-url");
    found.httpHost = text(http, "host");
    found.httpPort = number(http, "port");
    found.httpsHost = text(https, "host");
    found.httpsPort = number(https, "port");
    if (error.isEmpty()) {
        const Variant hosts = proxy.get("ignore-hosts", G_VARIANT_TYPE_STRING_ARRAY, error);
        if (hosts) {
            gsize count = 0;
            // The array only; its strings belong to the value.
            const gchar **items = g_variant_get_strv(hosts.get(), &count);
            for (gsize i = 0; i < count; ++i)
                found.ignoreHosts << QString::fromUtf8(items[i]);
            g_free(items);
        }
    }
    if (!error.isEmpty())
        return PlatformResult::failure(error);
    setting = found;
    return PlatformResult::success();
}

PlatformResult GnomeProxySettings::set(const QString &host, quint16 port, const QStringList &ignoreHosts) {
    return apply(changes({
        {{kHttpSchema, "host"}, string(host)},
        {{kHttpSchema, "port"}, g_variant_new_int32(port)},
        {{kHttpsSchema, "host"}, string(host)},
        {{kHttpsSchema, "port"}, g_variant_new_int32(port)},
        {{kProxySchema, "ignore-hosts"}, stringList(ignoreHosts)},
        {{kProxySchema, "mode"}, g_variant_new_string("manual")},
    }));
}

PlatformResult GnomeProxySettings::clear() {
    return apply(changes({{{kProxySchema, "mode"}, g_variant_new_string("none")}}));
}

PlatformResult GnomeProxySettings::write(const Setting &setting) {
    return apply(changes({
        {{kHttpSchema, "host"}, string(setting.httpHost)},
        {{kHttpSchema, "port"}, g_variant_new_int32(setting.httpPort)},
        {{kHttpsSchema, "host"}, string(setting.httpsHost)},
        {{kHttpsSchema, "port"}, g_variant_new_int32(setting.httpsPort)},
        {{kProxySchema, "ignore-hosts"}, stringList(setting.ignoreHosts)},
        {{kProxySchema, "autoconfig-url"}, string(setting.autoconfigUrl)},
        {{kProxySchema, "mode"}, string(setting.mode)},
    }));
}
