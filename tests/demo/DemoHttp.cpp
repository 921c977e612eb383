/*
 * Sends blocking HTTP requests for the demo tests: get, post, page and login all end in send,
 * which waits for the reply and returns its body. get and post add the /ssr prefix and parse the
 * body as a JSON object, while page takes a full URL and returns raw bytes. HTTP errors aren't
 * reported separately, so callers judge a call by the body.
 */
#include "DemoHttp.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

DemoHttp::DemoHttp(const QString &baseUrl) : m_baseUrl(baseUrl) {
    m_manager.setProxy(QNetworkProxy::NoProxy);
}

QByteArray DemoHttp::send(const QString &method, const QString &url, const QByteArray &body,
                          const QByteArray &contentType, const QByteArray &token) {
    QNetworkRequest request{QUrl(url)};
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (!token.isEmpty())
        request.setRawHeader("token", token);
    QNetworkReply *reply = method == u"POST"_s ? m_manager.post(request, body) : m_manager.get(request);
    // wait() runs an event loop, in which the reply makes progress, for up to 15 seconds; after
    // that the bytes received so far are returned.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait(15000);
    const QByteArray data = reply->readAll();
    reply->deleteLater();
    return data;
}

QJsonObject DemoHttp::get(const QString &path, const QByteArray &token) {
    // A body that isn't a JSON object gives an empty one, whose statusCode reads as 0.
    return QJsonDocument::fromJson(send(u"GET"_s, m_baseUrl + u"/ssr"_s + path, {}, {}, token)).object();
}

QJsonObject DemoHttp::post(const QString &path, const QByteArray &body, const QByteArray &token) {
    return QJsonDocument::fromJson(
               send(u"POST"_s, m_baseUrl + u"/ssr"_s + path, body, "application/json; charset=utf-8", token))
        .object();
}

QByteArray DemoHttp::page(const QString &url, const QByteArray &formBody) {
    if (formBody.isEmpty())
        return send(u"GET"_s, url, {}, {}, {});
    return send(u"POST"_s, url, formBody, "application/x-www-form-urlencoded", {});
}

QByteArray DemoHttp::login(const QString &email, const QString &password) {
    const QJsonObject body{{u"email"_s, email}, {u"passWord"_s, password}};
    const QJsonObject reply = post(u"/ssr-user/login"_s, QJsonDocument(body).toJson());
    // A refused login, or a reply without a statusCode, gives an empty token.
    return reply.value(u"statusCode"_s).toInt() == 200 ? reply.value(u"data"_s).toString().toLatin1()
                                                       : QByteArray();
}
