#include "app/AppFeedback.h"
#include "app/MyApp.h"
#include "core/api/BaseResponse.h"
#include "core/common/AppCommon.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"
#include "ui/kit/BottomSheet.h"
#include "ui/kit/LoadingOverlay.h"
#include "ui/kit/MessageDialog.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Navigator.h"

#include <QFrame>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;

// The loading overlay, the toasts and the feedback the core calls, on a real root.
class TstFeedback : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QWidget> window;
    // Owned by `window` through its layout, so it is valid only between init() and cleanup().
    MyApp *app = nullptr;
    // Counts how often the login route is built, which shows a second replacement even when the
    // resulting screen looks the same.
    int loginsBuilt = 0;

private slots:
    void initTestCase() {
        Motion::setTimeScale(0);
        // Must come before the token is stored, or the write would go to the normal backend.
        SecureStore::useMemoryBackendForTests();
        AppCommon::setStorage(StoreKeys::kUserToken, u"tok-1"_s); // the root opens on the home screen
        Navigator::registerRoute(Navigator::kHomeRoute, [] { return new QWidget; });
        Navigator::registerRoute(u"/login"_s, [this] {
            ++loginsBuilt;
            auto *w = new QWidget;
            w->setObjectName(u"login"_s);
            return w;
        });
    }

    void init() {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        app = new MyApp(window.get(), 0);
        layout->addWidget(app);
        window->resize(480, 860);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Waits until the root has left its splash screen; a test that pushed a screen earlier
        // would mix with that change. inherits() compares the class name, so the class itself need
        // not be included.
        QTRY_VERIFY(!app->navigator()->top()->inherits("SplashScreen"));
        loginsBuilt = 0;
    }

    void cleanup() {
        Motion::setTimeScale(0);
        // The installed object is a local of the test and is already destroyed here. The pointer
        // is cleared before the window goes, so nothing can call through it during the teardown.
        UserFeedback::install(nullptr);
        window.reset();
    }

    void firstDismissEndsOverlappingLoads() {
        LoadingOverlay *overlay = app->overlay();
        overlay->showLoading(u"线路信息查询中..."_s);
        // Loads are not counted: the second call replaces the text, and a single dismiss() ends
        // both.
        overlay->showLoading(u"正在检查版本信息..."_s);
        QVERIFY(overlay->isLoading());
        QCOMPARE(overlay->text(), u"正在检查版本信息..."_s);
        overlay->dismiss();
        QVERIFY(!overlay->isVisible());
        QCOMPARE(overlay->kind(), LoadingOverlay::Kind::None);
        overlay->dismiss(); // the second call to end finds nothing to do
        QCOMPARE(overlay->kind(), LoadingOverlay::Kind::None);
    }

    void loadingBlocksInputBelow() {
        auto *screen = new QWidget;
        auto *button = new QPushButton(u"选择"_s, screen);
        button->setGeometry(10, 10, 100, 40);
        app->navigator()->push(screen);
        QSignalSpy clicks(button, &QPushButton::clicked);
        app->overlay()->showLoading(u"正在创建订单..."_s);
        // The target is looked up by position, the middle of the 100x40 button, instead of being
        // named. After the dismissal the same lookup has to give the button, and a click on it has
        // to arrive, which shows that the earlier 0 was due to the loading state.
        QTest::mouseClick(window.get()->childAt(button->mapTo(window.get(), QPoint(50, 20))), Qt::LeftButton);
        QCOMPARE(clicks.count(), 0);
        app->overlay()->dismiss();
        QCOMPARE(window->childAt(button->mapTo(window.get(), QPoint(50, 20))), button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
    }

    void toastsDifferAndDismissHidesThem_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("info") << int(LoadingOverlay::Kind::Info);
        QTest::newRow("success") << int(LoadingOverlay::Kind::Success);
        QTest::newRow("error") << int(LoadingOverlay::Kind::Error);
    }
    void toastsDifferAndDismissHidesThem() {
        QFETCH(int, kind);
        auto *screen = new QWidget;
        auto *button = new QPushButton(u"选择"_s, screen);
        button->setGeometry(10, 10, 100, 40);
        app->navigator()->push(screen);
        QSignalSpy clicks(button, &QPushButton::clicked);
        LoadingOverlay *overlay = app->overlay();
        // At scale 1 the toast cannot run out between being shown and being checked. The scale
        // returns to 0 afterwards, so that dismiss() hides the overlay at once and the last check
        // needs no wait.
        Motion::setTimeScale(1);
        overlay->showLoading(u"正在创建订单..."_s);
        if (kind == int(LoadingOverlay::Kind::Info))
            overlay->showInfo(u"T"_s);
        else if (kind == int(LoadingOverlay::Kind::Success))
            overlay->showSuccess(u"T"_s);
        else
            overlay->showError(u"T"_s);
        Motion::setTimeScale(0);
        QCOMPARE(int(overlay->kind()), kind); // the toast replaces the loading indicator
        QVERIFY(overlay->isVisible());
        // A toast does not block: its window holds only the bubble, and input reaches the screen again.
        const QPoint buttonCentre = button->mapToGlobal(button->rect().center());
        // Fails if the overlay kept the full size it had while loading, since the button would
        // then lie under it.
        QVERIFY(!overlay->geometry().contains(buttonCentre));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
        overlay->dismiss();
        QVERIFY(!overlay->isVisible());
    }

    // Dialogs and sheets are windows over the main window; the overlay must still be seen above them, and
    // loading must keep them from taking input. The offscreen platform cannot raise a window and stacks
    // them in the order they first appear, so the overlay first appears here with the sheet already open.
    void overlayIsAboveAnOpenSheet() {
        auto *content = new QWidget;
        auto *buy = new QPushButton(u"立即购买"_s, content);
        auto *column = new QVBoxLayout(content);
        column->addWidget(buy);
        QPointer<BottomSheet> sheet = BottomSheet::open(app->navigator()->top(), content, 440);
        QTRY_COMPARE(sheet->progress(), 1.0);
        // The panel's geometry is relative to the sheet, and the sheet is a window placed in
        // screen coordinates; adding its top left corner makes the two comparable with the
        // overlay's geometry.
        const QRect panel = sheet->panel()->geometry().translated(sheet->geometry().topLeft());
        LoadingOverlay *overlay = app->overlay();

        overlay->showError(u"连接服务器超时"_s);
        const QPoint bubbleCentre = overlay->geometry().center();
        // The bubble must really overlap the panel, otherwise the lookup below would find the
        // overlay without saying anything about the stacking.
        QVERIFY(panel.contains(bubbleCentre));
        QVERIFY(overlay->isVisible());
        QCOMPARE(QApplication::topLevelAt(bubbleCentre), overlay);

        QSignalSpy clicks(buy, &QPushButton::clicked);
        // The same overlay now turns from a bubble into a cover over everything. A click, Space on
        // the focused button and Escape on the sheet then each try to get past it.
        overlay->showLoading(u"正在创建订单..."_s);
        const QPoint buyCentre = buy->mapToGlobal(buy->rect().center());
        QCOMPARE(QApplication::topLevelAt(buyCentre), overlay);
        QTest::mouseClick(buy, Qt::LeftButton);
        buy->setFocus();
        QTest::keyClick(buy, Qt::Key_Space);
        QTest::keyClick(sheet.data(), Qt::Key_Escape);
        QCOMPARE(clicks.count(), 0);
        QVERIFY(sheet && !sheet->isHidden()); // Escape did not close it either

        overlay->dismiss();
        // The same click arrives once the overlay is gone, so the button itself was working all
        // along.
        QTest::mouseClick(buy, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
    }

    // The end of every service call dismisses the loading indicator; an error toast shown by one call must
    // not be cut short by another call ending right after it.
    void endOfACallLeavesAToast() {
        Motion::setTimeScale(1);
        AppFeedback feedback(app);
        feedback.showLoading(u"正在创建订单..."_s);
        feedback.dismissLoading();
        QCOMPARE(app->overlay()->kind(), LoadingOverlay::Kind::None);
        feedback.showError(u"网络错误"_s);
        // dismissLoading() ends only a loading indicator and leaves a toast alone, unlike the
        // overlay's own dismiss(), which hides both.
        feedback.dismissLoading();
        QCOMPARE(app->overlay()->kind(), LoadingOverlay::Kind::Error);
        QVERIFY(app->overlay()->isVisible());
        Motion::setTimeScale(0);
    }

    void toastHidesByItself() {
        app->overlay()->showError(u"未知错误"_s);
        // Nothing calls dismiss() here; the toast has to end on its own timer, which the scale of
        // 0 shortens.
        QTRY_COMPARE(app->overlay()->kind(), LoadingOverlay::Kind::None);
    }

    void replaceWithLoginHappensOnce() {
        AppFeedback feedback(app);
        UserFeedback::install(&feedback);
        QWidget *home = app->navigator()->top();
        QVERIFY(!feedback.isShowingReplacedLogin());
        feedback.replaceWithLogin();
        // Several failing calls can each ask for the login screen. The second request must find it
        // already showing and build nothing.
        feedback.replaceWithLogin();
        QCOMPARE(loginsBuilt, 1);
        QCOMPARE(app->navigator()->top()->objectName(), u"login"_s);
        QCOMPARE(app->navigator()->depth(), 1); // the screen that asked is gone
        QVERIFY(feedback.isShowingReplacedLogin());
        Q_UNUSED(home);
    }

    void replaceWithLoginClosesOpenDialogs() {
        AppFeedback feedback(app);
        // The dialog is opened over the home screen, so it has to go when that screen is replaced.
        MessageDialog::confirm(app->navigator()->top(), u"确认退出吗？"_s, [] {});
        QTRY_VERIFY(window->findChild<MessageDialog *>());
        feedback.replaceWithLogin();
        QTRY_VERIFY(!window->findChild<MessageDialog *>());
    }

    void dealResShowsTheServiceTextAsToast_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("kind");
        // Code 500 gives an info toast, while 403 and -1 give an error toast, all with the
        // service's own text.
        QTest::newRow("500") << 500 << int(LoadingOverlay::Kind::Info);
        QTest::newRow("403") << 403 << int(LoadingOverlay::Kind::Error);
        QTest::newRow("-1") << -1 << int(LoadingOverlay::Kind::Error);
    }
    void dealResShowsTheServiceTextAsToast() {
        QFETCH(int, code);
        QFETCH(int, kind);
        AppFeedback feedback(app);
        // dealRes() is given no feedback object, so it can reach this one only through the
        // installed pointer.
        UserFeedback::install(&feedback);
        Motion::setTimeScale(1);
        BaseResponse response;
        response.statusCode = code;
        response.statusText = u"连接服务器超时"_s;
        bool succeeded = false;
        AppCommon::dealRes(response, [&succeeded] { succeeded = true; });
        Motion::setTimeScale(0);
        QVERIFY(!succeeded);
        QCOMPARE(int(app->overlay()->kind()), kind);
        QCOMPARE(app->overlay()->text(), u"连接服务器超时"_s);
        app->overlay()->dismiss();
    }

    void confirmIsDroppedWhenTheScreenGoes_data() {
        QTest::addColumn<bool>("pressed");
        QTest::newRow("while open") << false;
        QTest::newRow("after 确定, during the close") << true;
    }
    void confirmIsDroppedWhenTheScreenGoes() {
        QFETCH(bool, pressed);
        AppFeedback feedback(app);
        auto *screen = new QWidget;
        app->navigator()->push(screen);
        bool ran = false;
        Motion::setTimeScale(1); // the close animation must still be running when the screen goes
        feedback.confirm(screen, u"确认退出吗？"_s, [&ran] { ran = true; });
        QPointer<MessageDialog> dialog = window->findChild<MessageDialog *>();
        QVERIFY(dialog);
        if (pressed) {
            dialog->confirmButton()->click();
            // Still visible after the press means the close is under way and the handler has not
            // yet been called. Deleting the screen now must drop it.
            QVERIFY(dialog->isVisible());
        }
        delete screen;
        QTRY_VERIFY(dialog.isNull());
        // Checked only after the dialog is destroyed, when no later call can come from it.
        QVERIFY(!ran);
    }
};

// The moc output is included below because a class with Q_OBJECT defined in a .cpp needs its
// meta-object code compiled in the same file, after the class.
QTEST_MAIN(TstFeedback)
#include "tst_feedback.moc"
