// A reply body, any bytes: it becomes one envelope the screens can act on, never a crash.
#include "FuzzCheck.h"
#include "FuzzInput.h"

#include "core/api/HttpWrapper.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray body = fuzzInput(data, size);
    const BaseResponse response =
        HttpWrapper::responseWrapper(body, QStringLiteral("http://127.0.0.1:18199/ssr/x"));
    if (response.statusCode == 200) {
        // A success carries a value or a list, never both.
        fuzzCheck(response.data.isUndefined() || response.dataList.isEmpty(), "success with data and list");
    } else {
        fuzzCheck(response.data == QJsonValue(QString()), "failure with data");
        fuzzCheck(response.dataList.isEmpty(), "failure with a list");
    }

    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) {
        fuzzCheck(response.statusCode == -1 && response.statusText == QStringLiteral("未知错误"),
                  "a body that is not an object is an unknown failure");
        return 0;
    }
    const QJsonValue statusCode = document.object().value(QStringLiteral("statusCode"));
    if (statusCode.isUndefined() || statusCode.isNull())
        fuzzCheck(response.statusCode == 500 || response.statusCode == -1, "no code is 500");
    else if (response.statusCode != -1)
        fuzzCheck(statusCode.toInteger() == response.statusCode, "the service's code passes unchanged");
    return 0;
}
