#pragma once

#include <QJsonValue>
#include <QString>

// The traffic figures of "/ssr-user/getTraffic", as texts exactly as the service sent them.
struct TrafficRecord {
    QString used;
    QString total;
    QString resetDay;
};

// Never fails: a missing key, or a value without a text form, reads as the empty text.
TrafficRecord readTrafficRecord(const QJsonValue &data);
// The due text of "/ssr-user/dueDateTime" and the price of "/ssr-pay-order/getResetLlAmount".
QString readAccountText(const QJsonValue &data);
