/*
 * Turns the JSON list of a reply into records, falling back to empty texts instead of reporting
 * errors.
 */
#include "ui/screens/invite/InviteRecordReader.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {
QString text(const QJsonObject &object, QLatin1StringView key) {
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}
} // namespace

InviteRecord readInviteRecord(const QJsonValue &value) {
    // Anything but an object becomes an empty object here, which gives three empty texts.
    const QJsonObject object = value.toObject();
    return {text(object, "email"_L1), text(object, "content"_L1), text(object, "createTime"_L1)};
}

QList<InviteRecord> readInviteRecords(const QJsonArray &list) {
    QList<InviteRecord> records;
    records.reserve(list.size());
    for (const QJsonValue &value : list) {
        // Without this check a stray number or null would become a blank card.
        if (value.isObject())
            records.append(readInviteRecord(value));
    }
    return records;
}
