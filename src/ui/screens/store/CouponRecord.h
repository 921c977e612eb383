#pragma once

#include <QColor>
#include <QJsonValue>
#include <QString>

// One coupon of "/ssr-coupon-user/myCouponList", as its card shows it.
struct CouponRecord {
    QString discountsName;
    QString discountsContent;
    QString loseTime;
    QRgb color = 0;
};

// Never fails: a missing key, or a value without a text form, reads as the empty text.
CouponRecord readCouponRecord(const QJsonValue &record);
// The card colour of a goods id. The id is compared as a number: the text "1", a missing id or anything
// else falls in the last row.
QRgb couponColor(const QJsonValue &goodsId);
