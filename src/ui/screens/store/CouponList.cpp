#include "CouponList.h"

CouponList::CouponList(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("couponList"));
}
