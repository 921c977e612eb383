/*
 * Checks what a reply's status code leads to: which messages the user sees, whether the success
 * action runs and whether the stored token survives. Replies are built by hand and passed to
 * dealRes(), a fake feedback object records the messages in order, and the store is then read back
 * through its asynchronous getter. init() fills a memory store before each test, so a test can
 * tell a removed value from one that was never there.
 */
#include "core/common/AppCommon.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"

#include "FakeUserFeedback.h"
#include "LogCapture.h"

#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {
std::optional<QString> readNow(const QString &key) {
    QObject context;
    // The outer optional tells whether the callback has run, the inner one whether the key has a
    // value. With a single optional, an absent key would look like an answer still pending.
    std::optional<std::optional<QString>> result;
    AppCommon::getStorage(key, &context, [&](std::optional<QString> value) { result = value; });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, 5'000);
    // Flattens the two levels: an absent key and a missing answer after 5 s both come out as
    // nullopt.
    return result.value_or(std::nullopt);
}

BaseResponse responseOf(int statusCode, const QString &statusText) {
    BaseResponse response;
    response.statusCode = statusCode;
    response.statusText = statusText;
    return response;
}
} // namespace

class TstAppCommon : public QObject {
    Q_OBJECT
private slots:
    // The login name and the line id are there to show that only the token goes when a session
    // ends.
    void init() {
        SecureStore::useMemoryBackendForTests();
        AppCommon::setStorage(StoreKeys::kUserToken, u"tok-Secret-9"_s);
        AppCommon::setStorage(StoreKeys::kLoginName, u"a@b.c"_s);
        AppCommon::setStorage(StoreKeys::kDefLineId, u"7"_s);
    }

    void dealRes_data() {
        QTest::addColumn<int>("statusCode");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<bool>("tokenKept");
        const QString expired = u"info:用户信息已过期，请重新登录！"_s;
        QTest::newRow("200") << 200 << u"ok"_s << QStringList() << true << true;
        // 401 and 440 are handled alike: the reply's own text "x" is not shown, a fixed message
        // comes before the login screen, and the token is removed.
        QTest::newRow("401") << 401 << u"x"_s << QStringList{expired, u"login"_s} << false << false;
        QTest::newRow("440") << 440 << u"x"_s << QStringList{expired, u"login"_s} << false << false;
        // 500 shows the reply's text as info, while 403 and -1 show theirs as an error; in all
        // three the token stays.
        QTest::newRow("500") << 500 << u"余额不足"_s << QStringList{u"info:余额不足"_s} << false << true;
        QTest::newRow("403") << 403 << u"禁止"_s << QStringList{u"error:禁止"_s} << false << true;
        QTest::newRow("-1") << -1 << u"连接服务器超时"_s << QStringList{u"error:连接服务器超时"_s} << false
                            << true;
        // An empty text does not suppress the message: an info event with nothing after the colon
        // is still expected.
        QTest::newRow("empty text") << 500 << QString() << QStringList{u"info:"_s} << false << true;
    }
    void dealRes() {
        QFETCH(int, statusCode);
        QFETCH(QString, statusText);
        QFETCH(QStringList, events);
        QFETCH(bool, succeeded);
        QFETCH(bool, tokenKept);
        FakeUserFeedback feedback;
        bool ran = false;
        AppCommon::dealRes(responseOf(statusCode, statusText), [&] { ran = true; });
        QCOMPARE(feedback.events, events);
        QCOMPARE(ran, succeeded);
        QCOMPARE(readNow(StoreKeys::kUserToken).has_value(), tokenKept);
        QCOMPARE(readNow(StoreKeys::kLoginName), std::optional(u"a@b.c"_s));
        QCOMPARE(readNow(StoreKeys::kDefLineId), std::optional(u"7"_s));
    }

    // The second reply repeats the message but must not open another login screen, so three events
    // are expected, not four.
    void twoExpiredRepliesGiveOneLoginScreen() {
        FakeUserFeedback feedback;
        AppCommon::dealRes(responseOf(401, {}), {});
        AppCommon::dealRes(responseOf(440, {}), {});
        const QString expired = u"info:用户信息已过期，请重新登录！"_s;
        QCOMPARE(feedback.events, (QStringList{expired, u"login"_s, expired}));
    }

    void removeStorageDeletesTheTokenOnly() {
        // Capturing starts before the password is stored, so the log is checked over storing,
        // removing and reading.
        LogCapture capture;
        AppCommon::setStorage(StoreKeys::kPassword, u"pw-Secret-7"_s);
        AppCommon::removeStorage();
        QCOMPARE(readNow(StoreKeys::kUserToken), std::nullopt);
        QCOMPARE(readNow(StoreKeys::kLoginName), std::optional(u"a@b.c"_s));
        QCOMPARE(readNow(StoreKeys::kDefLineId), std::optional(u"7"_s));
        QCOMPARE(readNow(StoreKeys::kPassword), std::optional(u"pw-Secret-7"_s));
        QVERIFY(!capture.anyContains(u"pw-Secret-7"_s));
        QVERIFY(!capture.anyContains(u"tok-Secret-9"_s));
    }
};

QTEST_GUILESS_MAIN(TstAppCommon)
#include "tst_appcommon.moc"
