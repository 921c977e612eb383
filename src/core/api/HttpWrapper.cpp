/*
 * Sorts a reply body into a BaseResponse in stages: parse, object check, type checks of the two
 * status fields, then the status value. The first check that fails hands over to errorWrapper,
 * which logs the detail and returns a fixed text, so a caller gets the same shape for an
 * unreadable body as for a connection failure. A reply with status 200 goes on to
 * BaseResponse::fromJson; other statuses get an empty string as data. Nothing is kept between
 * calls.
 */
#include "core/api/HttpWrapper.h"

#include "core/common/DebugLog.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace {
// A missing key reads as undefined and an explicit null as null; both count as not sent, so
// neither is a type error.
bool isAbsent(const QJsonValue &value) {
    return value.isUndefined() || value.isNull();
}

bool isInteger(const QJsonValue &value) {
    if (!value.isDouble())
        return false;
    // 200.0 passes, 200.5 fails the trunc test and 3000000000 the range test. Without this check
    // toInt() would quietly turn the last two into 0.
    const double number = value.toDouble();
    return std::trunc(number) == number && number >= std::numeric_limits<int>::min() &&
           number <= std::numeric_limits<int>::max();
}
} // namespace

BaseResponse HttpWrapper::responseWrapper(const QByteArray &body, const QString &requestUrl) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return errorWrapper(Failure::Other,
                            QStringLiteral("回复不是 JSON（%1，位置 %2）")
                                .arg(parseError.errorString(), QString::number(parseError.offset)));
    if (!document.isObject())
        return errorWrapper(Failure::Other, QStringLiteral("回复不是 JSON 对象"));

    DebugLog::write(QStringLiteral("请求地址:") + requestUrl);
    const QJsonObject object = document.object();
    const QJsonValue statusCode = object.value(QStringLiteral("statusCode"));
    const QJsonValue statusText = object.value(QStringLiteral("statusText"));
    if (!isAbsent(statusCode) && !isInteger(statusCode))
        return errorWrapper(Failure::Other, QStringLiteral("statusCode 类型错误"));
    if (!isAbsent(statusText) && !statusText.isString())
        return errorWrapper(Failure::Other, QStringLiteral("statusText 类型错误"));

    if (statusCode.toInt() == 200 && !isAbsent(statusCode))
        return BaseResponse::fromJson(object);

    BaseResponse response;
    // A reply without a status counts as a server error: {"statusText":"x"} gives 500 with the
    // text "x", which AppCommon::dealRes shows as info.
    response.statusCode = isAbsent(statusCode) ? 500 : statusCode.toInt();
    response.statusText = statusText.toString();
    response.data = QString();
    if (response.statusCode == 401)
        DebugLog::write(QStringLiteral("用户会话过期，请重新登录！"));
    return response;
}

BaseResponse HttpWrapper::errorWrapper(Failure failure, const QString &description) {
    DebugLog::write(QStringLiteral("请求异常：") + description);
    BaseResponse response;
    // In AppCommon::dealRes -1 falls to the default branch, so the fixed text is shown as an error
    // while the description stays in the log.
    response.statusCode = -1;
    response.data = QString();
    switch (failure) {
    case Failure::Timeout:
        response.statusText = QStringLiteral("连接服务器超时");
        break;
    case Failure::Cancelled:
        response.statusText = QStringLiteral("连接被取消");
        break;
    case Failure::Other:
        response.statusText = QStringLiteral("未知错误");
        break;
    }
    return response;
}
