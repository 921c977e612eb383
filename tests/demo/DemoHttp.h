#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QString>

// Talks to a demo service the way the client does: JSON envelopes, the "token" header, no system proxy.
class DemoHttp {
public:
    explicit DemoHttp(const QString &baseUrl);

    QJsonObject get(const QString &path, const QByteArray &token = {});
    QJsonObject post(const QString &path, const QByteArray &body, const QByteArray &token = {});
    // A page of the service (not under /ssr); a form body is posted when given.
    QByteArray page(const QString &url, const QByteArray &formBody = {});
    // Logs in and returns the token, or an empty one.
    QByteArray login(const QString &email, const QString &password);

    QNetworkAccessManager &manager() { return m_manager; }

private:
    QByteArray send(const QString &method, const QString &url, const QByteArray &body,
                    const QByteArray &contentType, const QByteArray &token);

    QString m_baseUrl;
    QNetworkAccessManager m_manager;
};
