// A reply of the account panel (traffic, due date, reset price), any bytes: every figure is the service's
// text or number as written, anything else the empty text.
#include "ReaderChecks.h"

#include "ui/screens/account/TrafficRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const BaseResponse response = fuzzReply(data, size, QStringLiteral("/ssr-user/getTraffic"));
    const TrafficRecord traffic = readTrafficRecord(response.data);
    checkRecordText(fuzzField(response.data, QStringLiteral("used")), traffic.used, "used traffic");
    checkRecordText(fuzzField(response.data, QStringLiteral("total")), traffic.total, "total traffic");
    checkRecordText(fuzzField(response.data, QStringLiteral("resetDay")), traffic.resetDay, "reset day");

    const QString text = readAccountText(response.data);
    checkRecordText(response.data, text, "due date or reset price");
    checkDisplayText(text);
    if (const std::optional<QString> price = readResetPrice(response.data))
        checkRecordText(response.data, *price, "reset price");
    for (const QJsonValue &element : response.dataList)
        checkRecordText(element, readAccountText(element), "list element");
    return 0;
}
