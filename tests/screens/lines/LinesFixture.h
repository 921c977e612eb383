/*
 * Common ground for tests of the line screens: a kit whose service answers with the current body,
 * builders for records and replies, and rows of malformed replies. The handler reads the body when
 * a request comes in, so a test can change it between two fetches without a new handler. The
 * malformed rows start from good records made by the same builders and spoil one field or entry.
 */
#pragma once

#include "ScreenTestKit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTest>

#include <memory>

// A service that answers GET /ssr-line/lines with a body the test sets, a store in memory and recorded
// feedback.
struct LinesFixture : ScreenTestKit {
    // The handler holds this pointer, so the fixture must not move after it is built. The path is
    // not looked at.
    LinesFixture() {
        service.setHandler([this](const TestHttpServer::Request &) { return TestHttpServer::json(body); });
    }

    static QJsonObject line(qint64 id, const QString &name, const QString &region, qint64 users = 1,
                            int status = 0) {
        return {{QStringLiteral("id"), id},
                {QStringLiteral("lineName"), name},
                {QStringLiteral("lineRegion"), region},
                {QStringLiteral("ssrAddress"), QStringLiteral("10.0.0.%1").arg(id)},
                {QStringLiteral("tags"), QStringLiteral("a,b")},
                {QStringLiteral("userCount"), users},
                {QStringLiteral("status"), status}};
    }
    static QByteArray reply(const QJsonValue &data) {
        return QJsonDocument(QJsonObject{{QStringLiteral("statusCode"), 200},
                                         {QStringLiteral("statusText"), QStringLiteral("ok")},
                                         {QStringLiteral("data"), data}})
            .toJson(QJsonDocument::Compact);
    }
    // Ids and names count from 1 while list indexes count from 0: with 60 lines, index 59 is L60.
    static QJsonArray manyLines(int count) {
        QJsonArray records;
        for (int i = 0; i < count; ++i)
            records.append(line(i + 1, QStringLiteral("L%1").arg(i + 1), QStringLiteral("R")));
        return records;
    }

    // Refers into the base class, which is complete before this member is set.
    TestHttpServer &server = service.server;
    QByteArray body = reply(QJsonArray());
};

// The hostile replies both line screens must survive: the body, and how many lines stay.
inline void addHostileReplyRows() {
    using F = LinesFixture;
    // 名 takes three bytes in UTF-8, so each use adds 3 MiB to the reply; the row below uses it as
    // name and as region.
    const QString huge(1024 * 1024, QChar(u'名'));
    QJsonObject wrongId = F::line(2, QStringLiteral("B"), QStringLiteral("b"));
    wrongId.insert(QStringLiteral("id"), QStringLiteral("2"));
    QJsonObject noRegion = F::line(3, QStringLiteral("C"), QStringLiteral("c"));
    noRegion.remove(QStringLiteral("lineRegion"));
    const QJsonObject first = F::line(1, QStringLiteral("A"), QStringLiteral("a"));

    QTest::newRow("not JSON") << QByteArray("<html>502</html>") << 0 << 0;
    QTest::newRow("data is an object") << F::reply(first) << 0 << 0;
    QTest::newRow("status 500") << QByteArray(R"({"statusCode":500,"statusText":"维护中","data":[]})") << 0
                                << 0;
    // Both counts are 1, not 2: the good record after the 7 does not count either.
    QTest::newRow("a record is not an object") << F::reply(QJsonArray{first, 7, first}) << 1 << 1;
    // The first count ends before the spoiled record, while the second includes all three, since
    // the odd id does not remove its entry.
    QTest::newRow("id is text") << F::reply(QJsonArray{first, wrongId, first}) << 1 << 3;
    QTest::newRow("region missing") << F::reply(QJsonArray{first, first, noRegion}) << 2 << 3;
    QTest::newRow("1 MB name") << F::reply(QJsonArray{F::line(1, huge, huge)}) << 1 << 1;
    QTest::newRow("10,000 lines") << F::reply(F::manyLines(10000)) << 10000 << 10000;
}
