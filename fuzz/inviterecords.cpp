// A reply of the invitation records, any bytes: every object of the list is one record, in the service's
// order, each text a JSON text unchanged or empty.
#include "ReaderChecks.h"

#include "ui/screens/invite/InviteRecordReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const BaseResponse response = fuzzReply(data, size, QStringLiteral("/ssr-invite/myInvites"));
    const QList<InviteRecord> records = readInviteRecords(response.dataList);
    qsizetype next = 0;
    for (const QJsonValue &element : response.dataList) {
        if (!element.isObject())
            continue;
        fuzzCheck(next < records.size(), "an object left out");
        const InviteRecord &record = records.at(next++);
        checkStringOnly(fuzzField(element, QStringLiteral("email")), record.email, "invitee");
        checkStringOnly(fuzzField(element, QStringLiteral("content")), record.content, "reward");
        checkStringOnly(fuzzField(element, QStringLiteral("createTime")), record.createTime, "reward time");
    }
    fuzzCheck(next == records.size(), "a record that was no object");

    const InviteRecord single = readInviteRecord(response.data);
    checkStringOnly(fuzzField(response.data, QStringLiteral("email")), single.email, "invitee of data");
    return 0;
}
