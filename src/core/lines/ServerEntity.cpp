#include "core/lines/ServerEntity.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Ids above 2^53 must stay exact, so the value is read as an integer, never through double.
// toInteger() gives its default for a fraction or a number outside the 64-bit range; the double tells
// that default apart from a real 0.
std::optional<qint64> integerOf(const QJsonValue &value) {
    if (!value.isDouble())
        return std::nullopt;
    const qint64 number = value.toInteger();
    if (number == 0 && value.toDouble() != 0.0)
        return std::nullopt;
    return number;
}

// QJsonDocument writes only arrays and objects; one value wrapped in an array and unwrapped again gives
// the exact JSON text of that value.
QByteArray jsonText(const QJsonValue &value) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}
} // namespace

std::optional<ServerEntity> ServerEntity::fromLine(const QJsonValue &record) {
    if (!record.isObject())
        return std::nullopt;
    const QJsonObject line = record.toObject();
    const auto id = integerOf(line.value(QStringLiteral("id")));
    const auto userCount = integerOf(line.value(QStringLiteral("userCount")));
    const QJsonValue lineName = line.value(QStringLiteral("lineName"));
    const QJsonValue ssrAddress = line.value(QStringLiteral("ssrAddress"));
    const QJsonValue lineRegion = line.value(QStringLiteral("lineRegion"));
    const QJsonValue tags = line.value(QStringLiteral("tags"));
    if (!id || !userCount || !lineName.isString() || !ssrAddress.isString() || !lineRegion.isString() ||
        !tags.isString())
        return std::nullopt;

    ServerEntity entity;
    entity.id = *id;
    entity.group_id = QStringList{QString::number(*id)};
    entity.tags = tags.toString().split(u',');
    entity.name = lineName.toString();
    entity.host = ssrAddress.toString();
    entity.cipher = lineRegion.toString();
    entity.show = *userCount;
    return entity;
}

QList<ServerEntity> ServerEntity::listFromLines(const QJsonArray &records) {
    QList<ServerEntity> entities;
    for (const QJsonValue &record : records) {
        const auto entity = fromLine(record);
        if (!entity)
            break;
        entities.append(*entity);
    }
    return entities;
}

ServerEntity::Map ServerEntity::toMap() const {
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("group_id"), group_id},
        {QStringLiteral("parent_id"), parent_id},
        {QStringLiteral("tags"), tags},
        {QStringLiteral("name"), name},
        {QStringLiteral("rate"), rate},
        {QStringLiteral("host"), host},
        {QStringLiteral("port"), port},
        {QStringLiteral("server_port"), server_port},
        {QStringLiteral("cipher"), cipher},
        {QStringLiteral("show"), show},
        {QStringLiteral("sort"), sort},
        {QStringLiteral("created_at"), created_at},
        {QStringLiteral("updated_at"), updated_at},
        {QStringLiteral("type"), type},
        {QStringLiteral("last_check_at"), last_check_at},
    };
}

QString ServerEntity::toJson() const {
    QByteArray text = "{";
    bool first = true;
    for (const auto &[key, value] : toMap()) {
        if (!first)
            text += ',';
        first = false;
        text += jsonText(key) + ':' + jsonText(QJsonValue::fromVariant(value));
    }
    text += '}';
    return QString::fromUtf8(text);
}
