// A reply of the package list, any bytes: each record gives the three texts of its card, a value with no
// text form the empty text, and each text can be shown within its bound.
#include "ReaderChecks.h"

#include "ui/screens/store/PackageRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const BaseResponse response = fuzzReply(data, size, QStringLiteral("/ssr-pay-order/goodList"));
    QJsonArray records = response.dataList;
    if (!response.data.isUndefined())
        records.append(response.data);
    for (const QJsonValue &record : records) {
        const PackageRecord package = readPackageRecord(record);
        checkRecordText(fuzzField(record, QStringLiteral("name")), package.name, "package name");
        checkRecordText(fuzzField(record, QStringLiteral("amount")), package.amount, "package amount");
        checkRecordText(fuzzField(record, QStringLiteral("desc")), package.desc, "package description");
        fuzzCheck(isDiscountText(package.desc) == package.desc.contains(QStringLiteral("已优惠")),
                  "discount mark");
        checkDisplayText(package.name);
        checkDisplayText(package.amount);
        checkDisplayText(package.desc);
    }
    return 0;
}
