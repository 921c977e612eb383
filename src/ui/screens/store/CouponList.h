#pragma once

#include "core/api/BaseResponse.h"

#include <QWidget>

class CouponListView;
class QLabel;
class QStackedWidget;

// The coupon list screen: the user's coupons as tickets, each with "立即使用" for the package sheet.
class CouponList : public QWidget {
    Q_OBJECT
public:
    explicit CouponList(QWidget *parent = nullptr);

    void initCouponList();
    // Shows the coupons of a reply; what initCouponList() does with the service's answer.
    void showCoupons(const BaseResponse &res);

    CouponListView *listView() const { return m_list; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_started = false;
    QStackedWidget *m_body;
    QLabel *m_empty;
    CouponListView *m_list;
};
