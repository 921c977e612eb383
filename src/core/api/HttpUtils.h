#pragma once

#include "core/api/ApiPath.h"
#include "core/api/BaseResponse.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// The one HTTP client of the process. Every call completes with a BaseResponse, never with a failure, and
// dismisses the loading indicator when it ends. The callback runs on a later turn of the event loop and
// never once `context` is destroyed (a null context means nobody waits for the answer).
class HttpUtils : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const BaseResponse &)>;

    static constexpr int kConnectTimeoutMs = 150'000;
    static constexpr int kReceiveTimeoutMs = 150'000;
    static constexpr int kSendTimeoutMs = 10'000;
    struct Timeouts {
        int connectMs = kConnectTimeoutMs;
        int receiveMs = kReceiveTimeoutMs;
        int sendMs = kSendTimeoutMs;
    };
    static constexpr int kProbeTimeoutMs = 1'500;

    static HttpUtils &instance();

    void get(const ApiPath &path, QObject *context, Callback cb);
    void post(const ApiPath &path, const QMap<QString, std::optional<QString>> &body, QObject *context,
              Callback cb);
    // Cancels every call in flight, those still waiting for the token read included; each completes with
    // "连接被取消" and nothing more is sent for it.
    void cancelAll();
    // Calls issued whose completion (the overlay dismissed, the callback run or dropped) is still to come.
    int callsInFlight() const { return m_callsInFlight; }

    // Completes with true when a TCP connection to the host opened within the probe time-out (name
    // resolution included), false otherwise. The first form uses the API port of the build.
    static void isIPAndPortReachable(const QString &host, QObject *context, std::function<void(bool)> cb);
    static void isIPAndPortReachable(const QString &host, int port, QObject *context,
                                     std::function<void(bool)> cb);

    // The address a path is sent to with the current base address: "//" after the scheme collapsed, dot
    // segments removed.
    static QUrl requestUrl(const ApiPath &path);

    // Test hooks: shorter time-outs than the product's.
    static void setTimeoutsForTests(const Timeouts &timeouts);
    static void setProbeTimeoutForTests(int ms);

private:
    HttpUtils();

    void send(const ApiPath &path, const std::optional<QByteArray> &body, QObject *context, Callback cb);
    void sendWithToken(const QUrl &url, const std::optional<QByteArray> &body,
                       const std::optional<QString> &token, const QPointer<QObject> &context,
                       const Callback &cb);
    void watchTimeouts(QNetworkReply *reply);
    static BaseResponse responseOf(QNetworkReply *reply, const QUrl &url);
    void complete(const BaseResponse &response, const QPointer<QObject> &context, const Callback &cb);

    QNetworkAccessManager *m_network;
    int m_callsInFlight = 0;
    // Raised by cancelAll(); a call that read the token under an older value is not sent.
    quint64 m_cancelGeneration = 0;
};
