// A reply of the coupon list, any bytes: each record gives the texts of its card and one of the three card
// colours, blue and green only for the goods ids 1 and 2 as numbers.
#include "ReaderChecks.h"

#include "ui/kit/Style.h"
#include "ui/screens/store/CouponRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const BaseResponse response = fuzzReply(data, size, QStringLiteral("/ssr-coupon-user/myCouponList"));
    QJsonArray records = response.dataList;
    if (!response.data.isUndefined())
        records.append(response.data);
    for (const QJsonValue &record : records) {
        const CouponRecord coupon = readCouponRecord(record);
        checkRecordText(fuzzField(record, QStringLiteral("discountsName")), coupon.discountsName,
                        "coupon name");
        checkRecordText(fuzzField(record, QStringLiteral("discountsContent")), coupon.discountsContent,
                        "coupon content");
        checkRecordText(fuzzField(record, QStringLiteral("loseTime")), coupon.loseTime, "coupon end time");
        checkDisplayText(coupon.discountsName);
        checkDisplayText(coupon.discountsContent);
        checkDisplayText(coupon.loseTime);

        const QJsonValue goodsId = fuzzField(record, QStringLiteral("goodsId"));
        fuzzCheck(coupon.color == couponColor(goodsId), "the card colour is not the goods id's");
        const bool one = goodsId.isDouble() && goodsId.toDouble() == 1;
        const bool two = goodsId.isDouble() && goodsId.toDouble() == 2;
        fuzzCheck(coupon.color == (one   ? Style::kCouponBlueColor
                                   : two ? Style::kCouponGreenColor
                                         : Style::kCouponPurpleColor),
                  "card colour");
    }
    return 0;
}
