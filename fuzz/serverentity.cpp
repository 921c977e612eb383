// A line list from the service, any bytes: the records decode up to the first one of the wrong shape,
// and each decoded line keeps its values exactly, ids of all 64 bits included.
#include "FuzzCheck.h"
#include "FuzzInput.h"

#include "core/lines/ServerEntity.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QJsonDocument document = QJsonDocument::fromJson(fuzzInput(data, size));
    // Anything but an array becomes a list of one record: bytes that do not parse give an empty
    // object, so listFromLines() still gets [{}] to decide on.
    const QJsonArray records = document.isArray() ? document.array() : QJsonArray{document.object()};
    const QList<ServerEntity> entities = ServerEntity::listFromLines(records);
    fuzzCheck(entities.size() <= records.size(), "more lines than records");
    // The number of lines is also the index of the record that stopped the list: with 5 records
    // and 3 lines, fromLine() must refuse records.at(3) on its own. Equal sizes leave no such
    // index.
    if (entities.size() < records.size())
        fuzzCheck(!ServerEntity::fromLine(records.at(entities.size())), "the list ended at a good record");

    // Line i is held against record i, which works because decoding stops at a bad record instead
    // of skipping it.
    for (qsizetype i = 0; i < entities.size(); ++i) {
        const ServerEntity &entity = entities.at(i);
        const QJsonObject record = records.at(i).toObject();
        // Both sides stay 64-bit integers; through a double, 9007199254740993 would come back as
        // 9007199254740992.
        fuzzCheck(entity.id == record.value(QStringLiteral("id")).toInteger(), "id changed");
        fuzzCheck(entity.group_id == QStringList{QString::number(entity.id)}, "group_id is not the id");
        fuzzCheck(entity.name == record.value(QStringLiteral("lineName")).toString(), "name changed");
        fuzzCheck(entity.show == record.value(QStringLiteral("userCount")).toInteger(), "user count changed");

        const QJsonDocument back = QJsonDocument::fromJson(entity.toJson().toUtf8());
        fuzzCheck(back.isObject(), "toJson is not a JSON object");
        const QJsonObject object = back.object();
        // The reads below give 0 or an empty text for a missing key, which can equal a real value,
        // so the number of keys is compared too.
        fuzzCheck(object.size() == entity.toMap().size(), "toJson lost a key");
        fuzzCheck(object.value(QStringLiteral("id")).toInteger() == entity.id, "toJson changed the id");
        fuzzCheck(object.value(QStringLiteral("group_id")).toArray() ==
                      QJsonArray{QString::number(entity.id)},
                  "toJson changed group_id");
        fuzzCheck(object.value(QStringLiteral("host")).toString() == entity.host, "toJson changed the host");
        fuzzCheck(object.value(QStringLiteral("cipher")).toString() == entity.cipher,
                  "toJson changed the region");
        fuzzCheck(object.value(QStringLiteral("tags")).toArray() == QJsonArray::fromStringList(entity.tags),
                  "toJson changed the tags");
    }
    return 0;
}
