/*
 * Carries a service call from path to BaseResponse. get() and post() lead into send(), which fixes
 * the address and reads the token; sendWithToken() then issues the request and starts the phase
 * timers. When the reply finishes, responseOf() sorts it into answer, time-out, cancellation or
 * other failure, and complete() settles the call. The reachability probe stands apart and works on
 * a bare socket.
 */
#include "core/api/HttpUtils.h"

#include "core/api/Api.h"
#include "core/api/AuthInterceptor.h"
#include "core/api/HttpWrapper.h"
#include "core/common/BuildSettings.h"
#include "core/common/UserFeedback.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {
constexpr int kMaxRedirects = 5;
// Tells a time-out from cancelAll(): both end in abort(), which reports the same
// OperationCanceledError.
constexpr char kTimedOutProperty[] = "norvelTimedOut";

HttpUtils::Timeouts &timeouts() {
    static HttpUtils::Timeouts current;
    return current;
}

int &probeTimeoutMs() {
    static int current = HttpUtils::kProbeTimeoutMs;
    return current;
}

// The transport reports a 4xx or 5xx reply as an error, but the service puts its answer in the body of
// any status, so these are replies like any other.
bool isHttpStatusError(QNetworkReply::NetworkError error) {
    // These are ranges of Qt's error numbers, not HTTP statuses: a 404 arrives as 203
    // (ContentNotFoundError) and a 500 as 401 (InternalServerError). ProtocolInvalidOperationError
    // lies outside both ranges but is what Qt reports for a 400.
    const int code = static_cast<int>(error);
    return (code >= 201 && code <= 299) || code == QNetworkReply::ProtocolInvalidOperationError ||
           (code >= 401 && code <= 499);
}

// RFC 3986 section 5.2.4 on an absolute path. Written here because QUrl::NormalizePathSegments of Qt 6.4
// leaves an empty segment behind ("/a/./b/../c" becomes "/a//c").
QString removeDotSegments(const QString &path) {
    // The leading slash makes the first element empty, so the loop starts at 1. "/a/b/../c" splits
    // into "", "a", "b", "..", "c"; the ".." removes "b", leaving "/a/c".
    const QStringList input = path.split(u'/');
    QStringList output;
    for (qsizetype i = 1; i < input.size(); ++i) {
        const QString &segment = input.at(i);
        const bool last = i == input.size() - 1;
        if (segment == u"." || segment == u"..") {
            // At the root there is nothing to remove, so "/../a" becomes "/a".
            if (segment == u".." && !output.isEmpty())
                output.removeLast();
            // A dot segment at the end still names a directory: the empty segment keeps the
            // closing slash, so "/a/b/.." becomes "/a/".
            if (last)
                output.append(QString());
            continue;
        }
        output.append(segment);
    }
    return u'/' + output.join(u'/');
}
} // namespace

HttpUtils::HttpUtils() : m_network(new QNetworkAccessManager(this)) {
    // The client points the system proxy at its own core; its API calls must never go through it.
    m_network->setProxy(QNetworkProxy::NoProxy);
    // A redirect to another scheme, host or port would carry the token header, and on a 307 the login body
    // with the password, to a server the client never chose; such a reply fails like any transport error.
    m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

HttpUtils &HttpUtils::instance() {
    // Deliberately never destroyed: replies may still be in flight when the application object goes.
    static HttpUtils *const single = new HttpUtils();
    return *single;
}

void HttpUtils::setTimeoutsForTests(const Timeouts &newTimeouts) {
    timeouts() = newTimeouts;
}

void HttpUtils::setProbeTimeoutForTests(int ms) {
    probeTimeoutMs() = ms;
}

QUrl HttpUtils::requestUrl(const ApiPath &path) {
    QString address = Api::baseUrl() + path.encoded();
    // Collapses slashes only behind the scheme, whose own "//" must stay: "/ssr//user" becomes
    // "/ssr/user". An address with a second ":/" is left uncollapsed. The loop is needed because
    // one pass turns four slashes into two.
    if (address.count(QStringLiteral(":/")) == 1) {
        const qsizetype pathStart = address.indexOf(QStringLiteral("://")) + 3;
        QString rest = address.mid(pathStart);
        while (rest.contains(QStringLiteral("//")))
            rest.replace(QStringLiteral("//"), QStringLiteral("/"));
        address = address.left(pathStart) + rest;
    }
    const qsizetype authority = address.indexOf(QStringLiteral("://"));
    const qsizetype pathStart = address.indexOf(u'/', authority < 0 ? 0 : authority + 3);
    if (pathStart >= 0) {
        // Dot segments are removed from the path alone; what follows is put back unchanged, so
        // "/a/../b?x=/../y" becomes "/b?x=/../y".
        qsizetype pathEnd = address.indexOf(u'?', pathStart);
        if (pathEnd < 0)
            pathEnd = address.indexOf(u'#', pathStart);
        if (pathEnd < 0)
            pathEnd = address.size();
        address = address.left(pathStart) + removeDotSegments(address.mid(pathStart, pathEnd - pathStart)) +
                  address.mid(pathEnd);
    }
    return QUrl(address);
}

void HttpUtils::get(const ApiPath &path, QObject *context, Callback cb) {
    send(path, std::nullopt, context, std::move(cb));
}

void HttpUtils::post(const ApiPath &path, const QMap<QString, std::optional<QString>> &body, QObject *context,
                     Callback cb) {
    QJsonObject object;
    // A key without a value is sent as JSON null, not left out.
    for (auto it = body.cbegin(); it != body.cend(); ++it)
        object.insert(it.key(), it.value() ? QJsonValue(*it.value()) : QJsonValue(QJsonValue::Null));
    send(path, QJsonDocument(object).toJson(QJsonDocument::Compact), context, std::move(cb));
}

void HttpUtils::cancelAll() {
    // Raised before the aborts: calls still reading their token now hold an older number, while a
    // call issued by a callback during the loop takes the new one and is not cancelled.
    ++m_cancelGeneration;
    // The manager is the parent of its replies, so its children serve as the list of requests
    // under way.
    const auto replies = m_network->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies)
        reply->abort();
}

void HttpUtils::send(const ApiPath &path, const std::optional<QByteArray> &body, QObject *context,
                     Callback cb) {
    const QPointer<QObject> guard(context);
    // Paired with the decrement in complete(), so every way out of a call must reach complete()
    // exactly once; otherwise callsInFlight() stays wrong.
    ++m_callsInFlight;
    if (!path.isValid()) {
        // The zero timer keeps the callback out of the caller's own get() or post(), as for a call
        // that is sent.
        QTimer::singleShot(0, this, [this, guard, cb = std::move(cb)] {
            complete(HttpWrapper::errorWrapper(HttpWrapper::Failure::Other,
                                               QStringLiteral("请求路径参数无效，请求未发送")),
                     guard, cb);
        });
        return;
    }
    // The base address is read now, for this request: the probe may choose a host at any time.
    const QUrl url = requestUrl(path);
    // The context here is the client, not the caller's object: the call must be settled even when
    // the caller is gone, and only complete() looks at the guard. The generation is copied at the
    // time of the call.
    SecureStore::instance().read(StoreKeys::kUserToken, this,
                                 [this, url, body, guard, generation = m_cancelGeneration,
                                  cb = std::move(cb)](const std::optional<QString> &token) {
                                     // A call made under generation 4 finds 5 here if cancelAll()
                                     // ran during the read. It had no reply to abort then, so it
                                     // is stopped at this point.
                                     if (generation != m_cancelGeneration) {
                                         complete(
                                             HttpWrapper::errorWrapper(HttpWrapper::Failure::Cancelled,
                                                                       QStringLiteral("请求在发送前被取消")),
                                             guard, cb);
                                         return;
                                     }
                                     sendWithToken(url, body, token, guard, cb);
                                 });
}

void HttpUtils::sendWithToken(const QUrl &url, const std::optional<QByteArray> &body,
                              const std::optional<QString> &token, const QPointer<QObject> &context,
                              const Callback &cb) {
    QNetworkRequest request(url);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    if (body)
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json; charset=utf-8"));
    AuthInterceptor::onRequest(request, token);

    // The presence of a body decides the verb, not its content: post() with an empty map still
    // posts "{}".
    QNetworkReply *reply = body ? m_network->post(request, *body) : m_network->get(request);
    watchTimeouts(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, url, context, cb] {
        const BaseResponse response = responseOf(reply, url);
        // Deferred because this runs inside a signal of the reply. The phase timers are its
        // children and go with it.
        reply->deleteLater();
        complete(response, context, cb);
    });
}

// The transport has one inactivity time-out; the client's three phases (connect, send the body, wait for
// the answer) each have their own, so they are timed here.
void HttpUtils::watchTimeouts(QNetworkReply *reply) {
    // A copy, so setTimeoutsForTests() affects only requests issued later.
    const Timeouts limits = timeouts();
    auto newTimer = [reply] {
        auto *timer = new QTimer(reply);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, reply, [reply] {
            // Must come before abort(), which finishes the reply and leads to responseOf(), where
            // the mark is read.
            reply->setProperty(kTimedOutProperty, true);
            reply->abort();
        });
        return timer;
    };
    QTimer *connectTimer = newTimer();
    QTimer *sendTimer = newTimer();
    QTimer *receiveTimer = newTimer();
    connectTimer->start(limits.connectMs);

    connect(reply, &QNetworkReply::uploadProgress, reply, [=](qint64 sent, qint64) {
        // Body bytes on their way show that the connection stands. The switch happens once, so
        // later progress does not extend the send time: with 10,000 ms, that is the limit for the
        // whole rest of the upload. Once receiving has begun, the connect timer is stopped and
        // late progress cannot start the send timer.
        if (sent > 0 && connectTimer->isActive()) {
            connectTimer->stop();
            sendTimer->start(limits.sendMs);
        }
    });
    auto receiving = [=] {
        connectTimer->stop();
        sendTimer->stop();
        // Starting a running timer restarts it, so this limits the silence between signs of life,
        // not the whole download: with 150,000 ms, data arriving once a minute keeps the reply
        // going.
        receiveTimer->start(limits.receiveMs);
    };
    connect(reply, &QNetworkReply::requestSent, reply, receiving);
    connect(reply, &QNetworkReply::metaDataChanged, reply, receiving);
    connect(reply, &QNetworkReply::downloadProgress, reply, receiving);
    connect(reply, &QNetworkReply::finished, reply, [=] {
        connectTimer->stop();
        sendTimer->stop();
        receiveTimer->stop();
    });
}

BaseResponse HttpUtils::responseOf(QNetworkReply *reply, const QUrl &url) {
    const QNetworkReply::NetworkError error = reply->error();
    // Asked first, because a timed-out reply also carries the cancellation error and may already
    // have a status.
    if (reply->property(kTimedOutProperty).toBool())
        return HttpWrapper::errorWrapper(HttpWrapper::Failure::Timeout,
                                         QStringLiteral("连接服务器超时：") + url.toString());
    // A status alone is not enough: a connection lost in the middle of the body has one too, but
    // its error is no HTTP error and goes to the switch below.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (error == QNetworkReply::NoError || (answered && isHttpStatusError(error)))
        return HttpWrapper::responseWrapper(reply->readAll(), url.toString());
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        return HttpWrapper::errorWrapper(HttpWrapper::Failure::Cancelled, reply->errorString());
    case QNetworkReply::TimeoutError:
        return HttpWrapper::errorWrapper(HttpWrapper::Failure::Timeout, reply->errorString());
    default:
        return HttpWrapper::errorWrapper(HttpWrapper::Failure::Other, reply->errorString());
    }
}

void HttpUtils::complete(const BaseResponse &response, const QPointer<QObject> &context, const Callback &cb) {
    --m_callsInFlight;
    // Comes before the callback, so an indicator the callback shows for a follow-up call stays up.
    UserFeedback::current()->dismissLoading();
    if (context && cb)
        cb(response);
}

void HttpUtils::isIPAndPortReachable(const QString &host, QObject *context, std::function<void(bool)> cb) {
    isIPAndPortReachable(host, BuildSettings::kApiPort, context, std::move(cb));
}

void HttpUtils::isIPAndPortReachable(const QString &host, int port, QObject *context,
                                     std::function<void(bool)> cb) {
    // Without a parent, the socket depends on finish() for its deletion; the timer leads there
    // when neither a connection nor an error comes.
    auto *socket = new QTcpSocket();
    socket->setProxy(QNetworkProxy::NoProxy);
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    // Each connection below holds its own copy of finish, so the flag is shared: the first outcome
    // sets it, and signals from the other sources are then ignored.
    auto finished = std::make_shared<bool>(false);
    auto finish = [socket, timer, finished, guard = QPointer<QObject>(context),
                   cb = std::move(cb)](bool reachable) {
        if (*finished)
            return;
        *finished = true;
        timer->stop();
        // Nothing is sent: only the handshake is tested.
        socket->abort();
        socket->deleteLater();
        if (guard && cb)
            cb(reachable);
    };
    connect(socket, &QTcpSocket::connected, socket, [finish] { finish(true); });
    connect(socket, &QTcpSocket::errorOccurred, socket, [finish] { finish(false); });
    connect(timer, &QTimer::timeout, socket, [finish] { finish(false); });
    // Started before connecting, so name resolution counts against the limit.
    timer->start(probeTimeoutMs());
    socket->connectToHost(host, static_cast<quint16>(port));
}
