/*
 * Turns a reply's JSON envelope into a BaseResponse: the status fields are copied, and the type of
 * "data" decides whether it lands in dataList, in data or in neither. kindName() serves only the
 * log line.
 */
#include "core/api/BaseResponse.h"

#include "core/common/DebugLog.h"

namespace {
QString kindName(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("Null");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    case QJsonValue::Double:
        return QStringLiteral("num");
    case QJsonValue::String:
        return QStringLiteral("String");
    case QJsonValue::Array:
        return QStringLiteral("List");
    case QJsonValue::Object:
        return QStringLiteral("Map");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("Null");
}
} // namespace

BaseResponse BaseResponse::fromJson(const QJsonObject &object) {
    BaseResponse response;
    // toInt() yields 0 for a missing or non-integer value, not the -1 the field starts with.
    response.statusCode = object.value(QStringLiteral("statusCode")).toInt();
    response.statusText = object.value(QStringLiteral("statusText")).toString();

    const QJsonValue data = object.value(QStringLiteral("data"));
    DebugLog::write(QStringLiteral("响应对象类型>>>>>") + kindName(data));
    switch (data.type()) {
    case QJsonValue::Array:
        response.dataList = data.toArray();
        break;
    case QJsonValue::Bool:
        break;
    case QJsonValue::Null:
    // An absent key reads as Undefined, so {} and {"data":null} give the same text.
    case QJsonValue::Undefined:
        response.data = QStringLiteral("无");
        break;
    // Strings, numbers and objects are kept with their JSON type.
    default:
        response.data = data;
        break;
    }
    return response;
}
