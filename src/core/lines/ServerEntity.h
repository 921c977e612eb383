#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

// A line as the line list page keeps it. Only id, name, host, cipher (the region) and show (the user
// count) carry the line's data; the other fields hold fixed values.
struct ServerEntity {
    qint64 id = 0;
    QStringList group_id;
    qint64 parent_id = 1;
    QStringList tags;
    QString name;
    QString rate = QStringLiteral("0ms");
    QString host;
    qint64 port = 11;
    qint64 server_port = 11;
    QString cipher;
    qint64 show = 0;
    qint64 sort = 1;
    qint64 created_at = 1;
    qint64 updated_at = 2;
    QString type = QStringLiteral("type");
    QString last_check_at;

    // Key and value pairs in the field order above (QVariantMap would sort the keys).
    using Map = QList<std::pair<QString, QVariant>>;

    // Strict: nullopt unless "id" and "userCount" are integers and "lineName", "ssrAddress", "lineRegion"
    // and "tags" are texts.
    static std::optional<ServerEntity> fromLine(const QJsonValue &record);
    // The records up to the first one that does not decode; that one and the rest are dropped.
    static QList<ServerEntity> listFromLines(const QJsonArray &records);

    Map toMap() const;
    // The JSON text of toMap(), keys in the same order.
    QString toJson() const;
};
