/*
 * Requests a payment order and routes the answer: a success goes to the browser, an expired
 * session to the shared handling, an unpaid order to a dialog, and the rest to an error message.
 * The opener is kept in one static pointer shared by `install` and the answer's handler. `install`
 * must therefore have run before an answer arrives, or no page opens.
 */
#include "ui/screens/store/OrderHandOff.h"

#include "core/api/HttpUtils.h"
#include "core/common/AppCommon.h"
#include "core/common/DebugLog.h"
#include "core/common/RecordText.h"
#include "core/common/UserFeedback.h"
#include "platform/system/UrlOpener.h"
#include "ui/kit/MessageDialog.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {
UrlOpener *&installedOpener() {
    // Returned by reference, so that `install` can assign through the call.
    static UrlOpener *opener = nullptr;
    return opener;
}

void openPaymentPage(const BaseResponse &res) {
    const QUrl url(recordText(res.data));
    UrlOpener *opener = installedOpener();
    // The address comes from outside; only a web page may open, and a refused one must not end in silence.
    if (!UrlOpener::isAllowed(url)) {
        DebugLog::write(u"⚠️ 拒绝打开地址："_s + url.toDisplayString());
        UserFeedback::current()->showError(u"支付地址无效"_s);
        return;
    }
    if (!opener) {
        DebugLog::write(u"没有可用的浏览器打开支付页面"_s);
        return;
    }
    opener->open(url); // whether the browser came up is not ours to know
}

void showUnpaidOrder(QWidget *over) {
    MessageDialog::notice(over, QString(), u"未支付订单提醒"_s, u"您有未支付的订单，请稍后再试或将其取消。"_s,
                          u"查看"_s);
}
} // namespace

void OrderHandOff::start(QWidget *over, int goodsId) {
    UserFeedback::current()->showLoading(u"正在创建订单..."_s);
    // The pointer turns null when the widget is destroyed, so the dialog cannot be given a
    // dangling parent.
    const QPointer<QWidget> guard(over);
    HttpUtils::instance().get(ApiPath(u"/ssr-pay-order/recharge2"_s).arg(QString::number(goodsId)), over,
                              [guard](const BaseResponse &res) {
                                  // The session check comes before the status text is looked at,
                                  // so an expired session is not reported as an ordinary error.
                                  if (res.statusCode == 200)
                                      openPaymentPage(res);
                                  else if (AppCommon::sessionExpired(res))
                                      AppCommon::dealRes(res, {});
                                  else if (res.statusText == u"haveNoPayOrder"_s && guard)
                                      showUnpaidOrder(guard);
                                  else
                                      UserFeedback::current()->showError(res.statusText);
                              });
}

void OrderHandOff::install(UrlOpener *opener) {
    installedOpener() = opener;
}
