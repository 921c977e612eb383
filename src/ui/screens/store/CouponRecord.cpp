/*
 * Turns one coupon's JSON into the texts and the colour its card shows, taking the colour from
 * "goodsId".
 */
#include "ui/screens/store/CouponRecord.h"

#include "core/common/RecordText.h"
#include "ui/kit/Style.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

CouponRecord readCouponRecord(const QJsonValue &record) {
    const QJsonObject object = record.toObject();
    return {recordText(record, "discountsName"_L1), recordText(record, "discountsContent"_L1),
            recordText(record, "loseTime"_L1), couponColor(object.value("goodsId"_L1))};
}

QRgb couponColor(const QJsonValue &goodsId) {
    // A JSON number 1 gives blue and 2 gives green; 3, 1.5 or the text "1" ends at purple.
    if (goodsId.isDouble()) {
        const double id = goodsId.toDouble();
        if (id == 1)
            return Style::kCouponBlueColor;
        if (id == 2)
            return Style::kCouponGreenColor;
    }
    return Style::kCouponPurpleColor;
}
