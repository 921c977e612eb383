#pragma once

#include <QWidget>

// The coupon list screen.
class CouponList : public QWidget {
    Q_OBJECT
public:
    explicit CouponList(QWidget *parent = nullptr);
};
