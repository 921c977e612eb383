/*
 * Feeds HttpWrapper raw reply bodies and failure kinds, with no network involved, and checks the
 * BaseResponse that comes out together with the log lines written on the way. responseWrapper() is
 * driven by a table in which each row holds a body, the expected envelope and the expected log.
 * errorWrapper() gets the same treatment for calls that produced no reply. LogCapture has to exist
 * before the wrapper is called, or the lines would be missed.
 */
#include "core/api/HttpWrapper.h"

#include "LogCapture.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

// Lets the enum be used as a column type in the table of errorWrapper_data().
Q_DECLARE_METATYPE(HttpWrapper::Failure)

namespace {
const QString kUrl = u"http://h:18199/ssr/x"_s;
// Stands for data that was not set at all, which differs from JSON null and from an empty string.
const QJsonValue kUnset{QJsonValue::Undefined};

// Gives an empty array if the text is not a JSON array, so a typo in a row shows up as a failed
// comparison.
QJsonArray array(const char *json) {
    return QJsonDocument::fromJson(json).array();
}
} // namespace

// How a reply body becomes the envelope screens test: the status inside the body decides, and anything
// unreadable is a failure with the fixed text, never a half-filled success.
class TstHttpWrapper : public QObject {
    Q_OBJECT
private slots:
    void responseWrapper_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("statusCode");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<QJsonArray>("dataList");
        QTest::addColumn<QStringList>("log");

        const QString address = u"请求地址:"_s + kUrl;
        QTest::newRow("success with text")
            << QByteArray(R"({"statusCode":200,"statusText":"好","data":"T"})") << 200 << u"好"_s
            << QJsonValue(u"T"_s) << QJsonArray() << QStringList{address, u"响应对象类型>>>>>String"_s};
        // On success, missing data and null data are both replaced by the text "无", so the
        // envelope never passes on a null here.
        QTest::newRow("success without data")
            << QByteArray(R"({"statusCode":200})") << 200 << QString() << QJsonValue(u"无"_s) << QJsonArray()
            << QStringList{address, u"响应对象类型>>>>>Null"_s};
        QTest::newRow("success with null data and text")
            << QByteArray(R"({"statusCode":200,"statusText":null,"data":null})") << 200 << QString()
            << QJsonValue(u"无"_s) << QJsonArray() << QStringList{address, u"响应对象类型>>>>>Null"_s};
        // A list goes into dataList and leaves data unset; the other kinds leave dataList empty.
        QTest::newRow("success with list")
            << QByteArray(R"({"statusCode":200,"data":[1,2]})") << 200 << QString() << kUnset
            << array("[1,2]") << QStringList{address, u"响应对象类型>>>>>List"_s};
        // A boolean is accepted and its type is logged, but the value reaches neither data nor
        // dataList.
        QTest::newRow("success with boolean")
            << QByteArray(R"({"statusCode":200,"data":true})") << 200 << QString() << kUnset << QJsonArray()
            << QStringList{address, u"响应对象类型>>>>>bool"_s};
        QTest::newRow("success with object")
            << QByteArray(R"({"statusCode":200,"data":{"a":1}})") << 200 << QString()
            << QJsonValue(QJsonObject{{u"a"_s, 1}}) << QJsonArray()
            << QStringList{address, u"响应对象类型>>>>>Map"_s};
        // 200.0 counts as 200 because it has no fraction; the row with 200.5 further down is
        // rejected.
        QTest::newRow("success with number")
            << QByteArray(R"({"statusCode":200.0,"data":5})") << 200 << QString() << QJsonValue(5)
            << QJsonArray() << QStringList{address, u"响应对象类型>>>>>num"_s};
        // A readable object without a code becomes 500, keeps its statusText and loses its data.
        QTest::newRow("no statusCode") << QByteArray(R"({"statusText":"T","data":"x"})") << 500 << u"T"_s
                                       << QJsonValue(QString()) << QJsonArray() << QStringList{address};
        QTest::newRow("null statusCode") << QByteArray(R"({"statusCode":null})") << 500 << QString()
                                         << QJsonValue(QString()) << QJsonArray() << QStringList{address};
        QTest::newRow("401") << QByteArray(R"({"statusCode":401,"statusText":"T"})") << 401 << u"T"_s
                             << QJsonValue(QString()) << QJsonArray()
                             << QStringList{address, u"用户会话过期，请重新登录！"_s};
        // Any list sent along with a failure code is dropped, so dataList stays empty although the
        // body held [1].
        QTest::newRow("other code drops data")
            << QByteArray(R"({"statusCode":403,"statusText":"no","data":[1]})") << 403 << u"no"_s
            << QJsonValue(QString()) << QJsonArray() << QStringList{address};

        const QString unknown = u"未知错误"_s;
        // The address is not logged for this row: that line appears only once the body has been
        // read as a JSON object. Bodies that fail later, on the type of a field, log the address
        // first and then the error.
        QTest::newRow("html page") << QByteArray("<html><body>502 Bad Gateway</body></html>") << -1 << unknown
                                   << QJsonValue(QString()) << QJsonArray() << QStringList{u"请求异常："_s};
        QTest::newRow("empty body") << QByteArray() << -1 << unknown << QJsonValue(QString()) << QJsonArray()
                                    << QStringList{u"请求异常："_s};
        QTest::newRow("array body") << QByteArray("[1]") << -1 << unknown << QJsonValue(QString())
                                    << QJsonArray() << QStringList{u"请求异常："_s};
        // A code given as text is not converted. The whole reply counts as unreadable, and the
        // otherwise valid data is discarded.
        QTest::newRow("statusCode as text")
            << QByteArray(R"({"statusCode":"200","data":"T"})") << -1 << unknown << QJsonValue(QString())
            << QJsonArray() << QStringList{address, u"请求异常："_s};
        QTest::newRow("statusCode with fraction")
            << QByteArray(R"({"statusCode":200.5})") << -1 << unknown << QJsonValue(QString()) << QJsonArray()
            << QStringList{address, u"请求异常："_s};
        QTest::newRow("statusText as number")
            << QByteArray(R"({"statusCode":200,"statusText":5})") << -1 << unknown << QJsonValue(QString())
            << QJsonArray() << QStringList{address, u"请求异常："_s};
    }
    void responseWrapper() {
        QFETCH(QByteArray, body);
        QFETCH(int, statusCode);
        QFETCH(QString, statusText);
        QFETCH(QJsonValue, data);
        QFETCH(QJsonArray, dataList);
        QFETCH(QStringList, log);

        LogCapture capture;
        const BaseResponse response = HttpWrapper::responseWrapper(body, kUrl);
        QCOMPARE(response.statusCode, statusCode);
        QCOMPARE(response.statusText, statusText);
        // Compared separately so that a mix-up of undefined, null and string is reported as a
        // difference of type.
        QCOMPARE(response.data.type(), data.type());
        QCOMPARE(response.data, data);
        QCOMPARE(response.dataList, dataList);
        // Catches surplus log lines and also keeps at(i) in the loop below within range.
        QCOMPARE(capture.lines.size(), log.size());
        // Only the beginning is compared, since the expected error entries stop before the detail
        // that follows the colon.
        for (qsizetype i = 0; i < log.size(); ++i)
            QVERIFY2(capture.lines.at(i).startsWith(log.at(i)), qPrintable(capture.lines.at(i)));
    }

    void errorWrapper_data() {
        QTest::addColumn<HttpWrapper::Failure>("failure");
        QTest::addColumn<QString>("statusText");
        QTest::newRow("time-out") << HttpWrapper::Failure::Timeout << u"连接服务器超时"_s;
        QTest::newRow("cancelled") << HttpWrapper::Failure::Cancelled << u"连接被取消"_s;
        QTest::newRow("other") << HttpWrapper::Failure::Other << u"未知错误"_s;
    }
    // The detail text goes to the log only; the envelope carries the fixed text for the kind of
    // failure, so "Connection refused" does not reach statusText.
    void errorWrapper() {
        QFETCH(HttpWrapper::Failure, failure);
        QFETCH(QString, statusText);
        LogCapture capture;
        const BaseResponse response = HttpWrapper::errorWrapper(failure, u"Connection refused"_s);
        QCOMPARE(response.statusCode, -1);
        QCOMPARE(response.statusText, statusText);
        QCOMPARE(response.data, QJsonValue(QString()));
        QVERIFY(response.dataList.isEmpty());
        QCOMPARE(capture.lines, QStringList{u"请求异常：Connection refused"_s});
    }
};

// No window or display is needed, so the test runs on a plain core application.
QTEST_GUILESS_MAIN(TstHttpWrapper)
#include "tst_httpwrapper.moc"
