/*
 * Builds the service's HTML pages as UTF-8 bytes, without templates or stored state. Each public
 * method puts together a body and hands it to page(), which adds the head, the styles and the
 * title. page() inserts the body unchanged, so the methods escape variable text before they pass
 * it on. The payment page posts back to its own address, where DemoService::handlePayment() takes
 * the action.
 */
#include "DemoPages.h"

#include <QDateTime>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {
QString escaped(const QString &text) {
    return text.toHtmlEscaped();
}

// The C locale keeps the decimal point whatever the system's language: 148 becomes "148.00".
QString amountText(double amount) {
    return QLocale::c().toString(amount, 'f', 2);
}

// Every value other than 0 and 1 is shown as cancelled.
QString statusText(int status) {
    switch (status) {
    case 0:
        return u"待支付"_s;
    case 1:
        return u"已支付"_s;
    default:
        return u"已取消"_s;
    }
}
} // namespace

// The title is escaped here, the body is not, since it carries markup. Text from an order or a
// request has to go through escaped() before it becomes part of body.
QByteArray DemoPages::page(const QString &title, const QString &body) {
    return (u"<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>"_s +
            escaped(title) +
            u"</title><style>body{font-family:sans-serif;background:#f7f7fb;margin:0;padding:40px "
            u"16px;color:#222}"
            "main{max-width:420px;margin:auto;background:#fff;border-radius:10px;padding:24px;"
            "box-shadow:0 2px 8px rgba(0,0,0,.08)}h1{font-size:20px;margin-top:0}"
            "table{width:100%;border-collapse:collapse}td{padding:6px 0}td:first-child{color:#777;width:90px}"
            "button{border:0;border-radius:18px;padding:10px 28px;font-size:16px;margin:16px 8px 0 "
            "0;cursor:pointer}"
            ".pay{background:#f3d49e;color:#463014;font-weight:bold}.cancel{background:#eee;color:#555}"
            ".note{color:#888;font-size:13px}</style></head><body><main><h1>"_s +
            escaped(title) + u"</h1>"_s + body + u"</main></body></html>\n"_s)
        .toUtf8();
}

QByteArray DemoPages::paymentPage(const QVariantMap &order) {
    const QString orderNo = order.value(u"order_no"_s).toString();
    const int status = order.value(u"status"_s).toInt();
    QString body = u"<table>"_s;
    // Escapes label and value alike, so the calls below pass plain text.
    const auto row = [&body](const QString &label, const QString &value) {
        body += u"<tr><td>"_s + escaped(label) + u"</td><td>"_s + escaped(value) + u"</td></tr>"_s;
    };
    row(u"订单号"_s, orderNo);
    row(u"商品"_s, order.value(u"goods_name"_s).toString());
    row(u"金额"_s, u"¥"_s + amountText(order.value(u"amount"_s).toDouble()));
    row(u"账号"_s, order.value(u"email"_s).toString());
    // The stored time is in milliseconds since the epoch and is shown in the local time zone of
    // the machine running the service.
    row(u"下单时间"_s, QDateTime::fromMSecsSinceEpoch(order.value(u"created_ms"_s).toLongLong())
                           .toString(u"yyyy-MM-dd HH:mm:ss"_s));
    row(u"状态"_s, statusText(status));
    body += u"</table>"_s;
    // Only an unpaid order gets the form; a paid or cancelled one shows just the table.
    if (status == 0) {
        const QString action = u"/pay/"_s + escaped(orderNo);
        // Both buttons share the name "action" and a browser sends only the one pressed, so the
        // body is action=pay or action=cancel.
        body += u"<form method=\"post\" action=\""_s + action +
                u"\"><button class=\"pay\" type=\"submit\" name=\"action\" value=\"pay\">支付</button>"
                "<button class=\"cancel\" type=\"submit\" name=\"action\" "
                "value=\"cancel\">取消订单</button></form>"
                "<p class=\"note\">这是演示服务的支付页面，不会产生真实扣款。</p>"_s;
    }
    return page(u"Norvel加速器 订单支付"_s, body);
}

// Takes plain text for both arguments: the message is escaped here and the title in page().
QByteArray DemoPages::messagePage(const QString &title, const QString &message) {
    return page(title, u"<p>"_s + escaped(message) + u"</p><p class=\"note\">请回到客户端刷新查看。</p>"_s);
}

QByteArray DemoPages::homePage() {
    return page(u"Norvel加速器"_s,
                u"<p>高速、稳定的专线加速服务。</p><p class=\"note\">本页面由本机演示服务提供。</p>"_s);
}

QByteArray DemoPages::groupPage() {
    return page(
        u"Norvel加速器 用户交流群"_s,
        u"<p>欢迎加入用户交流群，获取最新公告与使用帮助。</p><p class=\"note\">演示环境中没有真实的群组。</p>"_s);
}

QByteArray DemoPages::downloadPage(const QString &version) {
    return page(u"Norvel加速器 下载"_s, u"<p>当前版本："_s + escaped(version) +
                                            u"</p><p class=\"note\">演示环境中没有可下载的安装包。</p>"_s);
}
