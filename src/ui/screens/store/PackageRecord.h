#pragma once

#include <QJsonValue>
#include <QString>

// One package of "/ssr-pay-order/goodList", as the package sheet shows it.
struct PackageRecord {
    QString name;
    QString amount;
    QString desc;
};

// Never fails: a missing key, or a value without a text form, reads as the empty text.
PackageRecord readPackageRecord(const QJsonValue &record);
// Whether a package's description is highlighted as a discount.
bool isDiscountText(const QString &desc);
