/*
 * Feeds JSON values of different kinds to the record readers and checks the text that comes out.
 * One pair of slots covers recordText() for a bare value and for a key in an object, a second
 * hands the package, coupon and traffic readers input without usable fields, and a last slot
 * checks how displayText() shortens. The slots share no state, and QtTest runs each test slot once
 * per row of its _data slot.
 */
#include "core/common/RecordText.h"
#include "ui/screens/account/TrafficRecord.h"
#include "ui/screens/store/CouponRecord.h"
#include "ui/screens/store/PackageRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Qt::StringLiterals;

// The text form every reader of service records shares.
class TstRecords : public QObject {
    Q_OBJECT
private slots:
    void textForm_data() {
        QTest::addColumn<QByteArray>("json"); // the value as the service writes it
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << "\"月卡\""_ba << u"月卡"_s;
        QTest::newRow("integral number") << "30"_ba << u"30"_s;
        QTest::newRow("fraction") << "9.9"_ba << u"9.9"_s;
        QTest::newRow("1.5") << "1.5"_ba << u"1.5"_s;
        // This is 2^53 + 1, the first positive integer a double cannot hold, so a conversion
        // through double would end in 992.
        QTest::newRow("large integer, exact") << "9007199254740993"_ba << u"9007199254740993"_s;
        QTest::newRow("negative") << "-2"_ba << u"-2"_s;
        QTest::newRow("boolean") << "true"_ba << u"true"_s;
        QTest::newRow("null") << "null"_ba << QString();
        QTest::newRow("list") << "[1,2]"_ba << QString();
        QTest::newRow("object") << "{\"a\":1}"_ba << QString();
    }
    void textForm() {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        // The array brackets let fromJson() parse a bare scalar, since it takes only an array or
        // object at the top level.
        const QJsonValue value = QJsonDocument::fromJson("[" + json + "]").array().at(0);
        QCOMPARE(recordText(value), text);
        QCOMPARE(recordText(QJsonObject{{u"k"_s, value}}, "k"_L1), text);
    }

    void readersNeverFail_data() {
        QTest::addColumn<QJsonValue>("record");
        QTest::newRow("undefined") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
        QTest::newRow("text") << QJsonValue(u"name"_s);
        QTest::newRow("list") << QJsonValue(QJsonArray{u"name"_s});
        QTest::newRow("empty object") << QJsonValue(QJsonObject{});
    }
    // Input without usable fields must give empty texts, and for a coupon the fallback colour as
    // well.
    void readersNeverFail() {
        QFETCH(QJsonValue, record);
        const PackageRecord package = readPackageRecord(record);
        QVERIFY(package.name.isEmpty() && package.amount.isEmpty() && package.desc.isEmpty());
        const CouponRecord coupon = readCouponRecord(record);
        QVERIFY(coupon.discountsName.isEmpty() && coupon.discountsContent.isEmpty() &&
                coupon.loseTime.isEmpty());
        QCOMPARE(coupon.color, QRgb(0xFFE1BEE7));
        const TrafficRecord traffic = readTrafficRecord(record);
        QVERIFY(traffic.used.isEmpty() && traffic.total.isEmpty() && traffic.resetDay.isEmpty());
    }

    void displayTextIsShort() {
        QCOMPARE(displayText(u"短"_s), u"短"_s);
        // 1,048,576 characters come back as 301: the first 300 plus an ellipsis.
        const QString huge(1 << 20, u'x');
        QCOMPARE(displayText(huge), huge.left(300) + QChar(0x2026));
    }
};

QTEST_MAIN(TstRecords)
#include "tst_records.moc"
