#pragma once

// What the screen tests stand on: a local service with canned replies, recorded feedback, the store in
// memory, no animations, and on the way out every HTTP call settled while that feedback is still installed.

#include "FakeUserFeedback.h"
#include "HttpCallsSettled.h"
#include "TestHttpServer.h"
#include "core/api/Api.h"
#include "core/store/MemoryStoreBackend.h"
#include "core/store/SecureStore.h"
#include "ui/kit/Motion.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

// Canned replies by path below "/ssr"; every request is recorded. A path without a reply gets the reply
// for every path if one is set, else a 404 envelope. A handler of the test's own takes over from both.
class CannedService {
public:
    CannedService() : server([this](const TestHttpServer::Request &r) { return answer(r); }) {
        Api::setBaseUrlForTests(server.baseUrl());
    }

    static QByteArray envelope(const QJsonValue &data, int statusCode = 200, const QString &statusText = {}) {
        QJsonObject object{{QStringLiteral("statusCode"), statusCode},
                           {QStringLiteral("statusText"), statusText}};
        if (!data.isUndefined())
            object.insert(QStringLiteral("data"), data);
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }

    void on(const QByteArray &path, const QByteArray &body) {
        replies.insert(path, TestHttpServer::json(body));
    }
    void onOk(const QByteArray &path, const QJsonValue &data) { on(path, envelope(data)); }
    void silence(const QByteArray &path) { replies.insert(path, {200, {}, {}, true}); }
    void onEveryPath(const QByteArray &body) { everyPath = TestHttpServer::json(body); }
    void setHandler(TestHttpServer::Handler handler) { custom = std::move(handler); }

    const QList<TestHttpServer::Request> &requests() const { return server.requests(); }
    QList<QByteArray> paths() const {
        QList<QByteArray> list;
        for (const auto &request : server.requests())
            list << request.target.mid(4); // without "/ssr"
        return list;
    }
    qsizetype count(const QByteArray &path) const { return paths().count(path); }
    // Requests that got (or are getting) an answer, silenced ones left out.
    qsizetype answeredCount() const {
        qsizetype n = 0;
        for (const QByteArray &path : paths())
            n += replies.value(path).neverAnswer ? 0 : 1;
        return n;
    }

    QHash<QByteArray, TestHttpServer::Reply> replies;
    std::optional<TestHttpServer::Reply> everyPath;
    TestHttpServer::Handler custom;
    TestHttpServer server;

private:
    TestHttpServer::Reply answer(const TestHttpServer::Request &request) {
        if (custom)
            return custom(request);
        const QByteArray path = request.target.mid(4);
        if (replies.contains(path))
            return replies.value(path);
        if (everyPath)
            return *everyPath;
        return TestHttpServer::json(R"({"statusCode":404,"statusText":"no canned reply"})");
    }
};

// One test's ground, made in init() and dropped in cleanup() before anything it served is gone. The order
// of the members is the order of the way out, backwards: calls settle first, then the service goes, then
// the feedback, and the client's base address is put back last.
struct ScreenTestKit {
    struct ApiReset {
        ~ApiReset() { Api::resetForTests(); }
    };

    ScreenTestKit() {
        Motion::setTimeScale(0);
        store = &SecureStore::useMemoryBackendForTests();
    }

    QStringList toasts() const { return feedback.toasts(); }

    MemoryStoreBackend *store = nullptr;
    ApiReset apiReset;
    FakeUserFeedback feedback;
    CannedService service;
    HttpCallsSettled httpCalls;
};
