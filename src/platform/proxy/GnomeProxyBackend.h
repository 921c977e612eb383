#pragma once

#include "platform/proxy/GnomeProxySettings.h"
#include "platform/proxy/ProxyBackend.h"

// GNOME's proxy setting as a backend of the restoring system proxy. It answers before its calls return.
class GnomeProxyBackend : public ProxyBackend {
public:
    QString name() const override { return QStringLiteral("gnome"); }
    void read(QObject *context, ReadDone done) override;
    SystemProxyState stateOf(const QJsonObject &setting) const override;
    void set(const QString &host, quint16 port, const QJsonObject &users, QObject *context,
             Done done) override;
    void restore(const QJsonObject &setting, QObject *context, Done done) override;
    void switchOff(QObject *context, Done done) override;

    static QJsonObject toJson(const GnomeProxySettings::Setting &setting);
    // None when a key is missing or of another type.
    static std::optional<GnomeProxySettings::Setting> fromJson(const QJsonObject &json);
};
