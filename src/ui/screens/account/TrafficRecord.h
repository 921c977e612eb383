#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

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
// The price of a traffic reset: a number or a text as sent; nothing when the reply named no price (no data,
// an empty text, or a value of another kind), so that nobody is asked to pay an unknown amount.
std::optional<QString> readResetPrice(const QJsonValue &data);
