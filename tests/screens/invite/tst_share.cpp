/*
 * Drives the invitation page in a window against a test HTTP server with canned replies, and
 * checks the code, the rules text, the QR card and the toasts that result. init() gives each test
 * a new temporary home, kit and window, so pictures, requests and toasts start from nothing. Most
 * tests call openShare(), which installs the reply handler and then creates the page; they wait
 * with the QTRY macros, because replies arrive through the event loop. The action sheet is looked
 * up among the window's children, and the file and clipboard tests compare what it leaves behind.
 */
#include "core/api/Api.h"
#include "core/common/BuildSettings.h"
#include "core/store/SecureStore.h"
#include "ui/kit/ActionSheet.h"
#include "ui/kit/DragScrolling.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Navigator.h"
#include "ui/kit/NetworkImage.h"
#include "ui/kit/QrCodeView.h"
#include "ui/screens/invite/Share.h"
#include "ui/screens/invite/ShareList.h"
#include "ui/screens/invite/ShareQrCard.h"

#include "LogCapture.h"
#include "ScreenTestKit.h"

#include "ui/kit/Pressable.h"
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// One MiB for the oversized rows. The letter A needs no JSON escape, so the text can be put
// between quotes as it is.
const QByteArray kMegabyteText = QByteArray(1024 * 1024, 'A');

QString shareUrl() {
    return QString::fromUtf8(BuildSettings::kShareUrl);
}

} // namespace

// The invitation page against canned replies: what the user reads, what the QR card's actions do.
class TstShare : public QObject {
    Q_OBJECT
private:
    // Holds the fake service and the recorded feedback; a new one per test keeps counts of
    // requests and toasts from carrying over.
    std::unique_ptr<ScreenTestKit> m_kit;
    std::unique_ptr<QWidget> m_window;
    // Not reset in cleanup(): the folder stays on disk until the next init() replaces it or the
    // test object goes.
    std::unique_ptr<QTemporaryDir> m_home;

    // Picks the reply by the end of the request path. The handler has to be in place before the
    // page exists, since the page asks for its data by itself. Both bodies are captured by copy,
    // because the handler runs later from the event loop, when the arguments may be gone.
    Share *openShare(const QByteArray &myUrl, const QByteArray &inviteInfo) {
        m_kit->service.setHandler([=](const TestHttpServer::Request &r) {
            if (r.target.endsWith("/ssr-invite/myUrl"))
                return TestHttpServer::json(myUrl);
            if (r.target.endsWith("/ssr-invite/inviteInfo"))
                return TestHttpServer::json(inviteInfo);
            // Other paths get a refusal in JSON, so an extra request is answered too and does not
            // hang.
            return TestHttpServer::json(R"({"statusCode":404,"statusText":"no"})");
        });
        // The window owns the page, so callers do not delete it; leavingWhileLoadingIsSafe() does
        // so on purpose.
        auto *share = new Share(m_window.get());
        share->resize(480, 800);
        share->show();
        return share;
    }
    // Polls for up to three seconds while events run and returns null if no sheet appears, so
    // callers check the result before they use it.
    ActionSheet *waitForSheet() {
        ActionSheet *sheet = nullptr;
        (void)QTest::qWaitFor([&] { return (sheet = m_window->findChild<ActionSheet *>()) != nullptr; },
                              3000);
        return sheet;
    }

private slots:
    void initTestCase() {
        Motion::setTimeScale(0);
        DragScrolling::install(); // as in the client: a press on the page may become a drag
    }
    // The environment is set before the kit and the page are made, so that the folders they look
    // up lie inside the temporary home.
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        // The Pictures folder of a home of our own.
        qputenv("HOME", m_home->path().toUtf8());
        // On Linux, Qt reads the location of the Pictures folder from user-dirs.dirs in the config
        // folder. Without this line the settings of the user who runs the test could lead the
        // pictures out of the test home.
        qputenv("XDG_CONFIG_HOME", (m_home->path() + u"/.config"_s).toUtf8());
        m_kit = std::make_unique<ScreenTestKit>();
        m_window = std::make_unique<QWidget>();
        m_window->resize(480, 860);
        m_window->show();
    }
    void cleanup() {
        // The page is a child of the window, so it is deleted here, while the service and feedback
        // it works with still exist.
        m_window.reset();
        m_kit.reset();
    }

    // Each row has two raw reply bodies, then the code and the rules text the page must hold.
    // Refusals, wrong types and broken JSON leave the text empty, while an accepted reply without
    // a value gives 无.
    void showsWhatTheServiceSends_data() {
        QTest::addColumn<QByteArray>("myUrl");
        QTest::addColumn<QByteArray>("inviteInfo");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        const QByteArray fail = R"({"statusCode":500,"statusText":"服务器忙"})";
        QTest::newRow("code and rules")
            << QByteArray(R"({"statusCode":200,"data":"ABC123"})")
            << QByteArray(R"({"statusCode":200,"data":"1. 邀请好友"})") << u"ABC123"_s << u"1. 邀请好友"_s;
        QTest::newRow("both fail") << fail << QByteArray(R"({"statusCode":440,"statusText":"过期"})")
                                   << QString() << QString();
        // The first body has an explicit null and the second has no data key at all; both count as
        // no value.
        QTest::newRow("null data") << QByteArray(R"({"statusCode":200,"data":null})")
                                   << QByteArray(R"({"statusCode":200})") << u"无"_s << u"无"_s;
        QTest::newRow("wrong types") << QByteArray(R"({"statusCode":200,"data":123456})")
                                     << QByteArray(R"({"statusCode":200,"data":{"text":"x"}})") << QString()
                                     << QString();
        QTest::newRow("list and boolean")
            << QByteArray(R"({"statusCode":200,"data":["A"]})")
            << QByteArray(R"({"statusCode":200,"data":true})") << QString() << QString();
        // The second body breaks off after its comma, so a truncated object is covered as well as
        // plain HTML.
        QTest::newRow("not json") << QByteArray("<html>502</html>") << QByteArray("{\"statusCode\":200,")
                                  << QString() << QString();
        // The page must keep all 1,048,576 characters of each text, even though the code label
        // shows far fewer.
        QTest::newRow("megabyte texts")
            << QByteArray("{\"statusCode\":200,\"data\":\"" + kMegabyteText + "\"}")
            << QByteArray("{\"statusCode\":200,\"data\":\"" + kMegabyteText + "\"}")
            << QString::fromLatin1(kMegabyteText) << QString::fromLatin1(kMegabyteText);
    }
    void showsWhatTheServiceSends() {
        QFETCH(QByteArray, myUrl);
        QFETCH(QByteArray, inviteInfo);
        QFETCH(QString, code);
        QFETCH(QString, text);
        // Installed before the page is made, so that lines logged while it loads are caught.
        LogCapture log;
        Share *share = openShare(myUrl, inviteInfo);
        // A row that expects empty text would pass the size check below at once. These two waits
        // make sure that both requests were sent and the address was logged first.
        QTRY_COMPARE(m_kit->service.requests().size(), 2);
        QTRY_VERIFY(log.anyContains(u"二维码地址："_s));
        // Polls on the length, which is cheap to compare and to print for a megabyte; the contents
        // are compared once, below.
        QTRY_COMPARE(share->inviteText().size(), text.size());
        QCOMPARE(share->inviteCode(), code);
        QCOMPARE(share->inviteText(), text);
        auto *codeLabel = share->findChild<QLabel *>(u"inviteCodeLabel"_s);
        // Only short codes are compared in full: ABC123 must read 我的邀请码：【ABC123】, and an empty
        // code leaves the brackets empty. A megabyte code is cut for display, which the limit on
        // the next check covers.
        if (code.size() < 100)
            QCOMPARE(codeLabel->text(), u"我的邀请码：【"_s + code + u"】"_s);
        QVERIFY(codeLabel->text().size() < 20'000);
        QVERIFY(!codeLabel->text().contains(u"null"_s));
        // The page never grows wider than the window, whatever the texts.
        QVERIFY(share->findChild<QWidget *>(u"shareBody"_s)->width() <= share->width());
        // The QR code carries the share address, never the invitation code.
        QCOMPARE(share->qrCard()->qrCode()->text(), shareUrl());
        // QR version 3 is a grid of 29 by 29 modules. A share address that needs a larger grid, or
        // fits a smaller one, fails here.
        QCOMPARE(share->qrCard()->qrCode()->version(), 3);
        // Failures are silent on this page: even the row with statuses 500 and 440 expects no
        // toast.
        QVERIFY(m_kit->feedback.toasts().isEmpty());
        (void)share->grab();
    }

    // In the raw string, \n and \r\n are JSON escapes that the parser turns into line breaks. The
    // three short lines would fit side by side in 400 pixels, so the label reaches three font
    // heights only if the breaks survive.
    void rulesKeepTheirLines() {
        Share *share = openShare(R"({"statusCode":200,"data":"A"})",
                                 R"({"statusCode":200,"data":"第一条\n第二条\r\n第三条"})");
        QTRY_VERIFY(!share->inviteText().isEmpty());
        auto *rules = share->findChild<QLabel *>(u"inviteTextLabel"_s);
        QVERIFY(rules->heightForWidth(400) >= 3 * rules->fontMetrics().height());
    }

    // Four ways of asking open the sheet. A short click on the card does not, and neither does a
    // gesture on the rules box beside it.
    void qrCardOpensItsActions_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("opens");
        QTest::newRow("long press") << u"long"_s << true;
        QTest::newRow("right click") << u"right"_s << true;
        QTest::newRow("context-menu key") << u"menukey"_s << true;
        QTest::newRow("screen reader press") << u"accessible"_s << true;
        QTest::newRow("short click") << u"click"_s << false;
        QTest::newRow("press on the rules box") << u"rules"_s << false;
    }
    void qrCardOpensItsActions() {
        QFETCH(QString, how);
        QFETCH(bool, opens);
        Share *share =
            openShare(R"({"statusCode":200,"data":"ABC123"})", R"({"statusCode":200,"data":"规则"})");
        ShareQrCard *card = share->qrCard();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        const QPoint inside(card->width() / 2, 20);
        if (how == u"long"_s) {
            QTest::mousePress(card, Qt::LeftButton, {}, inside);
            // The button stays down for 700 ms while the event loop keeps running, so a timer that
            // detects the long press can fire before the release.
            QTest::qWait(700);
            QTest::mouseRelease(card, Qt::LeftButton, {}, inside);
        } else if (how == u"right"_s) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, inside, card->mapToGlobal(inside));
            QCoreApplication::sendEvent(card, &event);
        } else if (how == u"menukey"_s) {
            card->setFocus();
            QTest::keyClick(card, Qt::Key_Menu);
        } else if (how == u"accessible"_s) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(card);
            QCOMPARE(iface->text(QAccessible::Name), u"推广二维码"_s);
            QCOMPARE(iface->role(), QAccessible::Button);
            // Takes the path of a screen reader, through the accessible action, so neither a mouse
            // nor a key event is involved.
            iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else if (how == u"click"_s) {
            QTest::mouseClick(card, Qt::LeftButton, {}, inside);
        } else {
            // The rules row tries two gestures on the box, a long press and then a context-menu
            // event; neither may open the sheet.
            QWidget *box = share->findChild<QWidget *>(u"inviteBox"_s);
            QTest::mousePress(box, Qt::LeftButton, {}, QPoint(10, 10));
            QTest::qWait(700);
            QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(10, 10));
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                    box->mapToGlobal(QPoint(10, 10)));
            QCoreApplication::sendEvent(box, &event);
        }
        // There is no condition to wait for when nothing should happen, so a sheet gets 300 ms to
        // appear before its absence is checked.
        if (!opens) {
            QTest::qWait(300);
            QVERIFY(!m_window->findChild<ActionSheet *>());
            return;
        }
        ActionSheet *sheet = waitForSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->findChild<QPushButton *>(u"actionSheetItem0"_s)->text(), u"保存二维码"_s);
        QCOMPARE(sheet->findChild<QPushButton *>(u"actionSheetItem1"_s)->text(), u"复制连接"_s);
        // A second request while the sheet is up opens no second sheet.
        share->openActions();
        QCOMPARE(m_window->findChildren<ActionSheet *>().size(), 1);
    }

    // The clipboard starts with another text, so the last comparison cannot pass on a share
    // address left there earlier.
    void copyPutsTheShareAddressOnTheClipboard() {
        QGuiApplication::clipboard()->setText(u"before"_s);
        Share *share =
            openShare(R"({"statusCode":200,"data":"ABC123"})", R"({"statusCode":200,"data":"规则"})");
        // Once the code has arrived the page holds both values, so the test shows that the address
        // is copied and not ABC123.
        QTRY_COMPARE(share->inviteCode(), u"ABC123"_s);
        share->openActions();
        ActionSheet *sheet = waitForSheet();
        QVERIFY(sheet);
        sheet->findChild<QPushButton *>(u"actionSheetItem1"_s)->click();
        // The clipboard is read only after the toast, so the copy must be complete by the time
        // success is announced.
        QTRY_COMPARE(m_kit->feedback.toasts(), QStringList{u"success:链接复制成功！"_s});
        QCOMPARE(QGuiApplication::clipboard()->text(), shareUrl());
    }

    // The number of pictures already in the folder decides the name: with two there, the plain
    // name and (2) are taken, and the new picture must become (3).
    void saveWritesANewPicture_data() {
        QTest::addColumn<int>("existing");
        QTest::addColumn<QString>("expectedName");
        QTest::newRow("empty folder") << 0 << u"Norvel推广二维码.png"_s;
        QTest::newRow("one already there") << 1 << u"Norvel推广二维码 (2).png"_s;
        QTest::newRow("two already there") << 2 << u"Norvel推广二维码 (3).png"_s;
    }
    void saveWritesANewPicture() {
        QFETCH(int, existing);
        QFETCH(QString, expectedName);
        const QString pictures = m_home->path() + u"/Pictures"_s;
        QVERIFY(QDir().mkpath(pictures));
        // freeFileName() gets the same index here and in the loop after the save. It has to give
        // the same name both times, although the file exists by then, or the old files would not
        // be found again.
        for (int i = 1; i <= existing; ++i) {
            QFile old(Share::freeFileName(pictures, i));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("keep me");
        }
        LogCapture log;
        Share *share =
            openShare(R"({"statusCode":200,"data":"ABC123"})", R"({"statusCode":200,"data":"规则"})");
        // Nothing waits for the replies here: the QR code carries the share address, so saving
        // must work whether or not the invitation code has come.
        share->openActions();
        ActionSheet *sheet = waitForSheet();
        QVERIFY(sheet);
        sheet->findChild<QPushButton *>(u"actionSheetItem0"_s)->click();
        QTRY_COMPARE(m_kit->feedback.toasts().size(), 1);
        QCOMPARE(m_kit->feedback.toasts().first(), u"success:二维码已保存到图片文件夹："_s + expectedName);
        QVERIFY(log.anyContains(u"长按推广码>>>"_s));
        const QImage saved(pictures + u'/' + expectedName);
        QVERIFY(!saved.isNull());
        // A picture cut or scaled below the card's width fails. It may be wider, as on a screen
        // with a higher pixel ratio.
        QVERIFY(saved.width() >= share->qrCard()->width());
        // The old files must still hold their own bytes; a save that reused a taken name would
        // have replaced them.
        for (int i = 1; i <= existing; ++i) {
            QFile old(Share::freeFileName(pictures, i));
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("keep me"));
        }
    }

    // Calls saveQrCode() directly, without the sheet, and compares the toast without waiting, so
    // the failure has to be reported before the call returns.
    void failedSaveSaysSo() {
        // A file where the Pictures folder should be: nothing can be written there.
        QFile blocker(m_home->path() + u"/Pictures"_s);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        // The closed file stays on disk under the folder's name. Unlike missing write permission,
        // this also stops a test run as root.
        blocker.close();
        LogCapture log;
        Share *share =
            openShare(R"({"statusCode":200,"data":"ABC123"})", R"({"statusCode":200,"data":"规则"})");
        share->saveQrCode();
        QCOMPARE(m_kit->feedback.toasts(), QStringList{u"error:二维码保存失败"_s});
        QVERIFY(log.anyContains(u"长按推广码>>>"_s));
    }

    // Goes from home to the invitation page, on to the records and back again in two steps,
    // checking the top page after each move. One empty list answers all requests, because only the
    // navigation matters here.
    void recordsAndBackGoThroughTheNavigator() {
        m_kit->service.setHandler([](const TestHttpServer::Request &) {
            return TestHttpServer::json(R"({"statusCode":200,"data":[]})");
        });
        // A child of m_window that lives on the stack: it goes out of scope, and leaves its
        // parent, before cleanup() deletes the window, which would otherwise delete it too.
        Navigator navigator(m_window.get());
        navigator.resize(480, 860);
        navigator.show();
        auto *home = new QWidget;
        navigator.push(home);
        auto *share = new Share;
        navigator.push(share);
        share->findChild<QPushButton *>(u"recordsButton"_s)->click();
        QTRY_VERIFY(qobject_cast<ShareList *>(navigator.top()));
        // Searched from the top page, because the invitation page has a button with the same
        // object name.
        auto *back = navigator.top()->findChild<Pressable *>(u"backButton"_s);
        QCOMPARE(back->accessibleName(), u"返回"_s);
        back->press();
        QTRY_COMPARE(navigator.top(), share);
        share->findChild<Pressable *>(u"backButton"_s)->press();
        QTRY_COMPARE(navigator.top(), home);
    }

    // Deletes the page while its requests are still open; a callback that outlived it would crash
    // or leave a toast.
    void leavingWhileLoadingIsSafe() {
        // The handler set by this call is replaced just below, before the test lets the event loop
        // run.
        QPointer<Share> share = openShare({}, {});
        // Neither the replies nor the pictures ever arrive while the page is up.
        m_kit->service.setHandler([](const TestHttpServer::Request &) {
            TestHttpServer::Reply r;
            r.neverAnswer = true;
            return r;
        });
        const QUrl stalled(m_kit->service.server.baseUrl() + u"/picture.png"_s);
        share->background()->setUrl(stalled);
        share->qrCard()->icon()->setUrl(stalled);
        // Two requests are for the invitation data and at least one is for the picture. Both
        // images name the same address, so the check leaves open whether it is fetched once or
        // twice.
        QTRY_VERIFY(m_kit->service.requests().size() >= 3);
        QCOMPARE(share->background()->state(), NetworkImage::State::Loading);
        // Deleting a child removes it from its parent, so cleanup() does not delete the page a
        // second time.
        delete share.data();
        // Runs the event loop, so that anything still aimed at the deleted page would arrive now.
        QTest::qWait(100);
        QVERIFY(m_kit->feedback.toasts().isEmpty());
    }
};

QTEST_MAIN(TstShare)
#include "tst_share.moc"
