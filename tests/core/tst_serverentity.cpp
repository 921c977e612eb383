/*
 * Feeds JSON text through ServerEntity and LineMap and compares the results with fixed values. The
 * data rows of decoding build arrays of records around kGood and check which ids survive and how
 * the first record's tags split. Other tests follow a single record into its fields, its ordered
 * map and its JSON text. Large ids go in as digits in text, so that 64-bit values reach the parser
 * unrounded. The last test sets LineMap's lenient copying against ServerEntity's strict type
 * checks.
 */
#include "core/lines/LineMap.h"
#include "core/lines/ServerEntity.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Text that doesn't parse comes back as an empty array, so a slip in a literal shows up as a
// missing record and not as a parse error.
QJsonArray lines(const char *json) {
    return QJsonDocument::fromJson(json).array();
}

const char *const kGood =
    R"({"id":7,"lineName":"A","lineRegion":"B","ssrAddress":"1.2.3.4","tags":"x,y","userCount":12,"status":-1})";
} // namespace

// Line records from the service: a record of the wrong shape ends the list there, earlier ones stay.
class TstServerEntity : public QObject {
    Q_OBJECT
private slots:
    void decoding_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QStringList>("firstTags");

        // Joins records into a JSON array. A comma follows each record and the last one is
        // chopped; with no records the text is still "[" at that point, so nothing is cut and the
        // result is "[]".
        auto list = [](std::initializer_list<const char *> records) {
            QByteArray out = "[";
            for (const char *record : records)
                out += QByteArray(record) + ',';
            if (out.endsWith(','))
                out.chop(1);
            return out + ']';
        };
        const char *eight =
            R"({"id":8,"lineName":"C","lineRegion":"D","ssrAddress":"h","tags":"","userCount":0,"status":0})";
        QTest::newRow("two records") << list({kGood, eight}) << QList<qint64>{7, 8}
                                     << QStringList{u"x"_s, u"y"_s};
        // An empty tags string splits into a single empty element, not into an empty list; the
        // null QString here compares equal to that empty element.
        QTest::newRow("empty tags give one empty tag")
            << list({eight}) << QList<qint64>{8} << QStringList{QString()};
        QTest::newRow("empty list") << list({}) << QList<qint64>{} << QStringList{};
        // Record 8 is well formed but comes after the bad one, so its absence shows that decoding
        // stops there and doesn't just skip a record.
        QTest::newRow("text id ends the list")
            << list({kGood,
                     R"({"id":"9","lineName":"C","lineRegion":"D","ssrAddress":"h","tags":"","userCount":0})",
                     eight})
            << QList<qint64>{7} << QStringList{u"x"_s, u"y"_s};
        QTest::newRow("text id first gives nothing")
            << list({R"({"id":"7","lineName":"A","lineRegion":"B","ssrAddress":"h","tags":"","userCount":1})",
                     kGood})
            << QList<qint64>{} << QStringList{};
        QTest::newRow("fractional user count")
            << list(
                   {kGood,
                    R"({"id":9,"lineName":"C","lineRegion":"D","ssrAddress":"h","tags":"","userCount":1.5})"})
            << QList<qint64>{7} << QStringList{u"x"_s, u"y"_s};
        QTest::newRow("missing tags")
            << list({kGood, R"({"id":9,"lineName":"C","lineRegion":"D","ssrAddress":"h","userCount":1})"})
            << QList<qint64>{7} << QStringList{u"x"_s, u"y"_s};
        QTest::newRow("numeric name")
            << list({kGood,
                     R"({"id":9,"lineName":5,"lineRegion":"D","ssrAddress":"h","tags":"","userCount":1})"})
            << QList<qint64>{7} << QStringList{u"x"_s, u"y"_s};
        QTest::newRow("not an object")
            << list({kGood, "3", eight}) << QList<qint64>{7} << QStringList{u"x"_s, u"y"_s};
        // 4294967296 is 2^32, which would turn into 0 if the id passed through 32 bits.
        QTest::newRow("large id") << QByteArray(R"([{"id":4294967296,"lineName":"A","lineRegion":"B",)"
                                                R"("ssrAddress":"h","tags":"t","userCount":1}])")
                                  << QList<qint64>{4294967296LL} << QStringList{u"t"_s};
    }
    void decoding() {
        QFETCH(QByteArray, json);
        QFETCH(QList<qint64>, ids);
        QFETCH(QStringList, firstTags);
        const QList<ServerEntity> entities =
            ServerEntity::listFromLines(QJsonDocument::fromJson(json).array());
        QList<qint64> decodedIds;
        for (const ServerEntity &entity : entities)
            decodedIds << entity.id;
        QCOMPARE(decodedIds, ids);
        // first() needs a non-empty list, so rows that decode nothing leave firstTags unchecked.
        if (!entities.isEmpty())
            QCOMPARE(entities.first().tags, firstTags);
    }

    void fieldsFromTheRecord() {
        const QList<ServerEntity> entities =
            ServerEntity::listFromLines(lines((QByteArray("[") + kGood + "]")));
        QCOMPARE(entities.size(), 1);
        const ServerEntity &entity = entities.first();
        // The id is repeated as text in group_id; lineRegion lands in cipher, ssrAddress in host
        // and userCount in show.
        QCOMPARE(entity.group_id, QStringList{u"7"_s});
        QCOMPARE(entity.name, u"A"_s);
        QCOMPARE(entity.host, u"1.2.3.4"_s);
        QCOMPARE(entity.cipher, u"B"_s);
        QCOMPARE(entity.show, 12);
    }

    void serialisedInFieldOrder() {
        const ServerEntity entity = *ServerEntity::fromLine(QJsonDocument::fromJson(kGood).object());
        QStringList keys;
        // Key order is what this test is about, so the map's entries are read in sequence; a
        // QJsonObject would return its keys sorted.
        for (const auto &entry : entity.toMap())
            keys << entry.first;
        QCOMPARE(keys, (QStringList{u"id"_s, u"group_id"_s, u"parent_id"_s, u"tags"_s, u"name"_s, u"rate"_s,
                                    u"host"_s, u"port"_s, u"server_port"_s, u"cipher"_s, u"show"_s, u"sort"_s,
                                    u"created_at"_s, u"updated_at"_s, u"type"_s, u"last_check_at"_s}));
        // Compares the whole text, so order, spacing and number form all count. The values with no
        // source in kGood, such as port 11 and rate 0ms, are fixed defaults, and kGood's status
        // isn't written out.
        QCOMPARE(entity.toJson(),
                 uR"({"id":7,"group_id":["7"],"parent_id":1,"tags":["x","y"],"name":"A","rate":"0ms",)"
                 uR"("host":"1.2.3.4","port":11,"server_port":11,"cipher":"B","show":12,"sort":1,)"
                 uR"("created_at":1,"updated_at":2,"type":"type","last_check_at":""})"_s);
    }

    // Ids the size of a database key are past what a double holds exactly.
    void idsAbove2To53StayExact_data() {
        QTest::addColumn<QByteArray>("idText");
        QTest::newRow("above 2^53") << QByteArray("1412345678901234567");
        // A double would round this to 9007199254740992, so one detour through floating point
        // fails the row.
        QTest::newRow("2^53 + 1") << QByteArray("9007199254740993");
        QTest::newRow("largest 64-bit") << QByteArray("9223372036854775807");
        QTest::newRow("negative") << QByteArray("-9007199254740993");
    }
    void idsAbove2To53StayExact() {
        QFETCH(QByteArray, idText);
        const QByteArray record =
            R"({"id":)" + idText +
            R"(,"lineName":"A","lineRegion":"B","ssrAddress":"h","tags":"","userCount":1})";
        const auto entity =
            ServerEntity::fromLine(QJsonDocument::fromJson("[" + record + "]").array().first());
        // The result is empty when a record is refused, so this must come before it is
        // dereferenced.
        QVERIFY(entity);
        QCOMPARE(entity->id, idText.toLongLong());
        QCOMPARE(entity->group_id, QStringList{QString::fromLatin1(idText)});
        QVERIFY(entity->toJson().startsWith(u"{\"id\":"_s + QString::fromLatin1(idText) +
                                            u",\"group_id\":[\""_s + QString::fromLatin1(idText) + u"\"]"_s));
    }

    void numbersOutsideTheIdRangeEndTheList_data() {
        QTest::addColumn<QByteArray>("idText");
        // One past the largest qint64: the id must be refused, not wrapped or clamped.
        QTest::newRow("2^63") << QByteArray("9223372036854775808");
        QTest::newRow("1e300") << QByteArray("1e300");
        QTest::newRow("fraction") << QByteArray("0.5");
    }
    void numbersOutsideTheIdRangeEndTheList() {
        QFETCH(QByteArray, idText);
        const QByteArray json =
            R"([{"id":)" + idText +
            R"(,"lineName":"A","lineRegion":"B","ssrAddress":"h","tags":"","userCount":1}])";
        QVERIFY(ServerEntity::listFromLines(QJsonDocument::fromJson(json).array()).isEmpty());
    }

    // Here the text id is kept as text, missing userCount and ssrAddress become null, extra is
    // dropped, and the bare 4 yields no map.
    void lineMapCopiesAsTheyCome() {
        const QList<QJsonObject> maps = LineMap::listFromLines(
            lines(R"([{"id":"7","lineName":"A","lineRegion":"B","status":-1,"extra":1},4])"));
        QCOMPARE(maps.size(), 1);
        QCOMPARE(maps.first(), (QJsonObject{{u"id"_s, u"7"_s},
                                            {u"name"_s, u"A"_s},
                                            {u"region"_s, u"B"_s},
                                            {u"userCount"_s, QJsonValue::Null},
                                            {u"ssrAddress"_s, QJsonValue::Null},
                                            {u"status"_s, -1}}));
    }
};

QTEST_GUILESS_MAIN(TstServerEntity)
#include "tst_serverentity.moc"
