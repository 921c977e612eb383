#pragma once

#include "ui/kit/Style.h"
#include "ui/screens/store/CouponRecord.h"

#include <QWidget>

class QPushButton;

// One coupon as a paper ticket: the white outline of CouponShapeBorder, the coloured face clipped by
// CouponClipper with the title, the content and the expiry, the dashed divider and "立即使用". What it
// shows is fixed when it is created.
class CouponCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = Style::kCouponFaceHeight + 2 * Style::kCouponFaceInset;

    explicit CouponCard(const CouponRecord &record, QWidget *parent = nullptr);
    ~CouponCard() override;

    const CouponRecord &record() const { return m_record; }
    QPushButton *useButton() const { return m_use; }
    QRectF faceRect() const;
    double lineOffset() const { return m_lineOffset; }

    // Cards alive in the process; the coupon list keeps this near the number in view.
    static int liveCount();

signals:
    void useRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const CouponRecord m_record;
    QWidget *m_divider;
    QPushButton *m_use;
    double m_lineOffset = 0;
};
