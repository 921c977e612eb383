/*
 * Runs the version check against an HTTP server inside the test process and looks at what the user
 * would see. Each test builds a fixture whose server gives one fixed reply to every request,
 * starts the check on a child widget of a real window, and waits for the loading message to be
 * dismissed before it looks for a dialog. The first group of rows varies the reply body and HTTP
 * status to settle when an update is offered. The second varies the download address to settle
 * what the confirm button does. The last test deletes the screen while the check is under way.
 */
#include "ui/screens/home/VersionCheck.h"

#include "FakeUserFeedback.h"
#include "TestHttpServer.h"
#include "core/api/Api.h"
#include "platform/PlatformServices.h"
#include "platform/fake/FakeUrlOpener.h"
#include "ui/kit/AppWindow.h"
#include "ui/kit/MessageDialog.h"
#include "ui/kit/Motion.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
QByteArray envelope(const QJsonValue &data) {
    QJsonObject object{{u"statusCode"_s, 200}, {u"statusText"_s, u"ok"_s}};
    object.insert(u"data"_s, data);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
// An undefined argument leaves its key out of the data object, whereas a null one is sent as JSON
// null, so "missing" and "null" are different replies.
QByteArray versionReply(const QJsonValue &version,
                        const QJsonValue &filePath = u"https://dl.example/n.exe"_s) {
    QJsonObject data;
    if (!version.isUndefined())
        data.insert(u"version"_s, version);
    if (!filePath.isUndefined())
        data.insert(u"filePath"_s, filePath);
    return envelope(data);
}
} // namespace

// The version check on a screen inside the main window, against a local service.
class TstVersionCheck : public QObject {
    Q_OBJECT
private:
    // Members are destroyed in reverse order, so the window and its children go while the platform
    // services, the server and the feedback fake still exist.
    struct Fixture {
        FakeUserFeedback feedback;
        TestHttpServer service;
        PlatformServices platform;
        FakeUrlOpener *opener;
        AppWindow window;
        QWidget *screen;

        explicit Fixture(const QByteArray &body, int status = 200) {
            Api::setBaseUrlForTests(service.baseUrl());
            // The body is captured by value because callers pass temporaries that are gone by the
            // time a request arrives.
            service.setHandler([body, status](const TestHttpServer::Request &) {
                return TestHttpServer::json(body, status);
            });
            platform.urlOpener = std::make_unique<FakeUrlOpener>();
            // Non-owning: the platform services keep the fake, so this pointer holds only until
            // urlOpener is replaced or destroyed.
            opener = static_cast<FakeUrlOpener *>(platform.urlOpener.get());
            window.resize(480, 860);
            screen = new QWidget(&window);
            screen->resize(window.size());
            window.show();
        }
        // Runs the check and returns once its reply has been handled.
        bool check() {
            VersionCheck::checkVersion(screen, platform);
            // The dismissal count is never reset here, so a second call on the same fixture would
            // return at once; after 5 seconds without a dismissal the result is false.
            return QTest::qWaitFor([this] { return feedback.dismissCount > 0; }, 5000);
        }
        MessageDialog *dialog() const {
            // Lets the event loop run first, so that a dialog shown or closed slightly later than
            // the dismissal is seen in its final state.
            QTest::qWait(30);
            for (MessageDialog *d : window.findChildren<MessageDialog *>())
                if (d->isVisible())
                    return d;
            return nullptr;
        }
    };

private slots:
    void initTestCase() { Motion::setTimeScale(0); }

    // Plain text equality decides; anything that is not a version text shows nothing and no toast.
    void replies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<bool>("offered");

        const QString huge(1 << 20, u'9');
        QTest::newRow("own version") << versionReply(u"1.1.2"_s) << 200 << false;
        // The trailing blank is not trimmed: "1.1.2 " differs from "1.1.2" and is offered, just as
        // the lower 1.1.1 is, since no ordering is applied.
        QTest::newRow("own version and a blank") << versionReply(u"1.1.2 "_s) << 200 << true;
        QTest::newRow("older") << versionReply(u"1.1.1"_s) << 200 << true;
        QTest::newRow("newer") << versionReply(u"1.2.0"_s) << 200 << true;
        QTest::newRow("1 MB version text") << versionReply(huge) << 200 << true;
        QTest::newRow("version is a number") << versionReply(1.12) << 200 << false;
        QTest::newRow("version is null") << versionReply(QJsonValue()) << 200 << false;
        QTest::newRow("version missing") << versionReply(QJsonValue::Undefined) << 200 << false;
        QTest::newRow("data is text") << envelope(u"1.1.3"_s) << 200 << false;
        QTest::newRow("data is a list") << envelope(QJsonArray{u"1.1.3"_s}) << 200 << false;
        QTest::newRow("no data") << QByteArray(R"({"statusCode":200,"statusText":"ok"})") << 200 << false;
        QTest::newRow("not JSON") << QByteArray("<html>1.1.3</html>") << 200 << false;
        QTest::newRow("1 MB of garbage") << QByteArray(1 << 20, '{') << 200 << false;
        QTest::newRow("HTTP 502") << QByteArray("bad gateway") << 502 << false;
    }
    void replies() {
        QFETCH(QByteArray, body);
        QFETCH(int, httpStatus);
        QFETCH(bool, offered);
        Fixture f(body, httpStatus);
        QVERIFY(f.check());

        QCOMPARE(f.service.requests().size(), 1);
        QCOMPARE(f.service.requests().first().method, QByteArray("GET"));
        QCOMPARE(f.service.requests().first().target, QByteArray("/ssr/app/version"));
        // The exact list also proves that a bad reply, such as the 502 row, adds no error message
        // after the dismissal.
        QCOMPARE(f.feedback.events, (QStringList{u"loading:正在检查版本信息..."_s, u"dismiss"_s}));
        MessageDialog *dialog = f.dialog();
        QCOMPARE(dialog != nullptr, offered);
        if (dialog) {
            QCOMPARE(dialog->findChild<QLabel *>(u"dialogTitle"_s)->text(), u"新版本更新"_s);
            QCOMPARE(dialog->findChild<QLabel *>(u"dialogMessage"_s)->text(),
                     u"有新的版本，是否需要更新？"_s);
            QCOMPARE(dialog->cancelButton()->text(), u"取消"_s);
            QCOMPARE(dialog->confirmButton()->text(), u"确定"_s);
        }
        QVERIFY(f.opener->opened.isEmpty());
    }

    // "确定" opens a usable address and closes; with anything else the dialog stays for "取消".
    void confirm_data() {
        QTest::addColumn<QJsonValue>("filePath");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << QJsonValue(u"https://dl.example/norvel-1.2.0.exe"_s) << true;
        QTest::newRow("http") << QJsonValue(u"http://dl.example/n.exe"_s) << true;
        QTest::newRow("Chinese file name")
            << QJsonValue(u"https://dl.example/Norvel加速器 1.2.exe"_s) << true;
        // Passing Undefined explicitly overrides the default address of versionReply, so the reply
        // has a version but no filePath key.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("a number") << QJsonValue(7) << false;
        QTest::newRow("an object") << QJsonValue(QJsonObject{{u"url"_s, u"https://x"_s}}) << false;
        QTest::newRow("a local file") << QJsonValue(u"file:///etc/passwd"_s) << false;
        QTest::newRow("a program") << QJsonValue(u"C:\\Windows\\system32\\calc.exe"_s) << false;
        QTest::newRow("empty") << QJsonValue(u""_s) << false;
    }
    void confirm() {
        QFETCH(QJsonValue, filePath);
        QFETCH(bool, opens);
        Fixture f(versionReply(u"1.2.0"_s, filePath));
        QVERIFY(f.check());
        // The guarded pointer turns null when the dialog is deleted, which is how both branches
        // below detect that it has closed.
        QPointer<MessageDialog> dialog = f.dialog();
        QVERIFY(dialog);
        dialog->confirmButton()->click();
        if (opens) {
            QTRY_VERIFY(dialog.isNull());
            // The expected address goes through QUrl as well, so the row with a space and Chinese
            // characters is compared in parsed form, not as raw text.
            QCOMPARE(f.opener->opened, QList<QUrl>{QUrl(filePath.toString())});
        } else {
            // Gives a delayed close time to happen; checking straight after the click could pass
            // too early.
            QTest::qWait(50);
            QVERIFY(dialog && dialog->isVisible());
            QVERIFY(f.opener->opened.isEmpty());
            dialog->cancelButton()->click();
            QTRY_VERIFY(dialog.isNull());
        }
        QCOMPARE(f.feedback.events, (QStringList{u"loading:正在检查版本信息..."_s, u"dismiss"_s}));
    }

    // A screen that went away before the reply gets no dialog.
    void goneScreen() {
        Fixture f(versionReply(u"1.2.0"_s));
        VersionCheck::checkVersion(f.screen, f.platform);
        // Deleted before this function returns to the event loop. Qt also takes the widget off its
        // parent's child list, so the window does not delete it again.
        delete f.screen;
        // The loading message must still be dismissed exactly once, though the screen that started
        // the check is gone.
        QTRY_COMPARE(f.feedback.dismissCount, 1);
        QVERIFY(!f.dialog());
    }
};

QTEST_MAIN(TstVersionCheck)
#include "tst_versioncheck.moc"
