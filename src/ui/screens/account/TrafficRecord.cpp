#include "ui/screens/account/TrafficRecord.h"

#include "core/common/RecordText.h"

using namespace Qt::StringLiterals;

TrafficRecord readTrafficRecord(const QJsonValue &data) {
    return {recordText(data, "used"_L1), recordText(data, "total"_L1), recordText(data, "resetDay"_L1)};
}

QString readAccountText(const QJsonValue &data) {
    return recordText(data);
}
