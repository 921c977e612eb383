#pragma once

#include "core/api/BaseResponse.h"

#include <QByteArray>
#include <QString>

// Turns what came back from the service, a reply or a failure, into a BaseResponse.
class HttpWrapper {
public:
    enum class Failure { Timeout, Cancelled, Other };

    // A reply's body. A body that is not a JSON object, or whose "statusCode" or "statusText" has the wrong
    // type, is a failure ("未知错误").
    static BaseResponse responseWrapper(const QByteArray &body, const QString &requestUrl);
    // Writes "请求异常：" + `description` and gives -1 with the failure's text.
    static BaseResponse errorWrapper(Failure failure, const QString &description);
};
