/*
 * Reads a package's three texts from its JSON and recognises a discount by a phrase within the
 * description.
 */
#include "ui/screens/store/PackageRecord.h"

#include "core/common/RecordText.h"

using namespace Qt::StringLiterals;

PackageRecord readPackageRecord(const QJsonValue &record) {
    return {recordText(record, "name"_L1), recordText(record, "amount"_L1), recordText(record, "desc"_L1)};
}

bool isDiscountText(const QString &desc) {
    return desc.contains(u"已优惠"_s);
}
