/*
 * Loads the user's coupons and shows either the tickets or a line saying that there are none. The
 * first show event starts the request through initCouponList(), whose reply goes to showCoupons();
 * that fills the list view and then picks the page of the stacked widget. A ticket's button opens
 * the package sheet over this screen.
 */
#include "ui/screens/store/CouponList.h"

#include "core/api/HttpUtils.h"
#include "core/common/DebugLog.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Navigator.h"
#include "ui/kit/PageTitleBar.h"
#include "ui/kit/Style.h"
#include "ui/screens/store/CouponListView.h"
#include "ui/screens/store/VPNPackagePage.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CouponList::CouponList(QWidget *parent)
    : QWidget(parent), m_body(new QStackedWidget(this)), m_empty(new QLabel(u"暂无优惠券"_s)),
      m_list(new CouponListView) {
    setObjectName(u"couponList"_s);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#couponList { background: %1; }"_s.arg(QColor::fromRgba(Style::kPageGreyColor).name()));

    PageTitleBar::Look look(QColor::fromRgba(Style::kGrayColor), Qt::white);
    look.height = Style::kCouponTitleBarHeight;
    look.titleFont = Fonts::text(Style::kTitleFontSize, QFont::Bold);
    look.margins = QMargins(8, 0, 16, 0);
    look.spacing = 8;
    look.backExtent = 0;
    look.flatBack = true;
    auto *titleBar = new PageTitleBar(u"优惠券管理"_s, look, this);

    m_empty->setObjectName(u"emptyCoupons"_s);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setFont(Fonts::text(Style::kCouponEmptyFontSize));
    m_empty->setStyleSheet(u"color: %1;"_s.arg(QColor::fromRgba(Style::kGrey600Color).name()));
    // Both pages were created without a parent; the stack takes ownership of them here. The first
    // page added becomes the current one, so the empty line is what shows until a reply arrives.
    m_body->addWidget(m_empty);
    m_body->addWidget(m_list);
    connect(m_list, &CouponListView::useRequested, this, [this] { VPNPackagePage::openSheet(this); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(titleBar);
    column->addWidget(m_body, 1);
}

void CouponList::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Coming back to a hidden screen sends a show event again but does not load again; a later
    // call of initCouponList() replaces the whole list.
    if (!m_started) {
        m_started = true;
        initCouponList();
    }
}

void CouponList::initCouponList() {
    HttpUtils::instance().get(u"/ssr-coupon-user/myCouponList"_s, this,
                              [this](const BaseResponse &res) { showCoupons(res); });
}

void CouponList::showCoupons(const BaseResponse &res) {
    m_list->setRecords(res.dataList);
    // An empty reply has already cleared the view's earlier cards by now, so no old ticket is left
    // behind the label. The cast gives both branches the common type QWidget *.
    m_body->setCurrentWidget(res.dataList.isEmpty() ? static_cast<QWidget *>(m_empty) : m_list);
    // The line can run to megabytes; it is written once the cards are on screen, not before.
    QMetaObject::invokeMethod(
        this,
        [list = res.dataList] {
            // The lambda owns its copy of the array, which is cheap because QJsonArray shares its
            // data; `res` may be gone by the time the queued call runs.
            DebugLog::write(u"请求结果："_s +
                            QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
        },
        Qt::QueuedConnection);
}
