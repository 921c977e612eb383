#include "ui/screens/account/TrafficRecord.h"

#include "core/common/RecordText.h"

using namespace Qt::StringLiterals;

TrafficRecord readTrafficRecord(const QJsonValue &data) {
    return {recordText(data, "used"_L1), recordText(data, "total"_L1), recordText(data, "resetDay"_L1)};
}

QString readAccountText(const QJsonValue &data) {
    return recordText(data);
}

std::optional<QString> readResetPrice(const QJsonValue &data) {
    if (!data.isString() && !data.isDouble())
        return std::nullopt;
    const QString price = recordText(data);
    // "无" is what the envelope holds when the reply had no data at all.
    if (price.isEmpty() || price == u"无"_s)
        return std::nullopt;
    return price;
}
