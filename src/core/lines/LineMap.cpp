/*
 * Reduces line records to objects with six keys, two of them under a new name, without checking or
 * converting the values. A list is built by applying the same reduction to one record after
 * another, in input order.
 */
#include "core/lines/LineMap.h"

namespace {
QJsonValue copied(const QJsonObject &record, const QString &key) {
    const QJsonValue value = record.value(key);
    // A QJsonObject does not store an Undefined value, so without the change to null a missing key
    // would vanish from the result.
    return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
}
} // namespace

QJsonObject LineMap::fromLine(const QJsonObject &record) {
    return {
        {QStringLiteral("id"), copied(record, QStringLiteral("id"))},
        {QStringLiteral("name"), copied(record, QStringLiteral("lineName"))},
        {QStringLiteral("region"), copied(record, QStringLiteral("lineRegion"))},
        {QStringLiteral("userCount"), copied(record, QStringLiteral("userCount"))},
        {QStringLiteral("ssrAddress"), copied(record, QStringLiteral("ssrAddress"))},
        {QStringLiteral("status"), copied(record, QStringLiteral("status"))},
    };
}

QList<QJsonObject> LineMap::listFromLines(const QJsonArray &records) {
    QList<QJsonObject> lines;
    for (const QJsonValue &record : records) {
        if (!record.isObject())
            break;
        lines.append(fromLine(record.toObject()));
    }
    return lines;
}
