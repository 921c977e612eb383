// A line list for the recommended lines panel, any bytes: each object record gives a map of its six
// values copied unchanged (a missing one as null), up to the first element that is not an object.
#include "FuzzCheck.h"
#include "FuzzInput.h"

#include "core/lines/LineMap.h"

#include <QJsonDocument>

#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QJsonDocument document = QJsonDocument::fromJson(fuzzInput(data, size));
    const QJsonArray records = document.isArray() ? document.array() : QJsonArray{document.object()};
    const QList<QJsonObject> lines = LineMap::listFromLines(records);
    fuzzCheck(lines.size() <= records.size(), "more lines than records");
    if (lines.size() < records.size())
        fuzzCheck(!records.at(lines.size()).isObject(), "the list ended at an object");

    static const std::pair<const char *, const char *> kCopied[] = {
        {"id", "id"},
        {"name", "lineName"},
        {"region", "lineRegion"},
        {"userCount", "userCount"},
        {"ssrAddress", "ssrAddress"},
        {"status", "status"},
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QJsonObject &line = lines.at(i);
        const QJsonObject record = records.at(i).toObject();
        fuzzCheck(line.size() == 6, "a map without its six keys");
        for (const auto &[key, from] : kCopied) {
            const QJsonValue source = record.value(QLatin1String(from));
            const QJsonValue copy = line.value(QLatin1String(key));
            fuzzCheck(source.isUndefined() ? copy.isNull() : copy == source, "a value changed on the way");
        }
    }
    return 0;
}
