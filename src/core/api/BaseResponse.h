#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The envelope every service call completes with. `data` stays Undefined when the reply's "data" was a list
// or a boolean; it is the text "无" when the reply had none, and the empty text after a failure.
struct BaseResponse {
    int statusCode = -1;
    QString statusText;
    QJsonValue data{QJsonValue::Undefined};
    QJsonArray dataList;

    // Reads a success reply. The caller has checked that "statusCode" and "statusText" have their types.
    static BaseResponse fromJson(const QJsonObject &object);
};
