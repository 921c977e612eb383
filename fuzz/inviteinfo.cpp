// A reply of the invitation rules or the user's invitation code, any bytes: a JSON text unchanged,
// anything else the empty text.
#include "ReaderChecks.h"

#include "ui/screens/invite/InviteInfoReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const BaseResponse response = fuzzReply(data, size, QStringLiteral("/ssr-invite/myUrl"));
    checkStringOnly(response.data, readInviteText(response.data), "invitation rules");
    checkStringOnly(response.data, readInviteCode(response.data), "invitation code");
    for (const QJsonValue &element : response.dataList) {
        checkStringOnly(element, readInviteText(element), "invitation rules of a list element");
        checkStringOnly(element, readInviteCode(element), "invitation code of a list element");
    }
    return 0;
}
