/*
 * Opens the modal layers over a real 480x860 window and checks what they show, how they close and
 * which of the caller's handlers run. Each run gets a fresh window and a time scale of 0, so
 * motion takes no time; tests that need a layer caught while closing, or a toast that stays, set
 * the scale to 1. Closed dialogs and sheets are destroyed, so tests hold them in a QPointer and
 * wait for it to turn null, while the loading overlay is only hidden and can be shown again. Tests
 * of the painted background switch WindowPicture on and put its earlier state back through a scope
 * guard.
 */
#include "ui/kit/ActionSheet.h"
#include "ui/kit/BottomSheet.h"
#include "ui/kit/LoadingOverlay.h"
#include "ui/kit/MessageDialog.h"
#include "ui/kit/Motion.h"
#include "ui/kit/WindowPicture.h"

#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstDialogs : public QObject {
    Q_OBJECT
private:
    // Parent of the layers and screens the tests create, so resetting it also destroys whatever a
    // test left open.
    std::unique_ptr<QWidget> window;

    // QTRY_VERIFY leaves the enclosing function with a plain `return;`, which a function returning
    // a pointer cannot contain, so it sits in a void lambda. After a timeout the failure is
    // recorded, but the caller still gets the pointer, which may be null.
    template <typename T> T *openLayer() {
        T *layer = nullptr;
        [&] { QTRY_VERIFY((layer = window->findChild<T *>()) && layer->isVisible()); }();
        return layer;
    }

    // Replaces the widget's whole style sheet, so a second call changes the colour under a layer
    // that is already open.
    static void paint(QWidget *w, const QString &color) {
        w->setAttribute(Qt::WA_StyledBackground);
        w->setStyleSheet(u"background: %1;"_s.arg(color));
    }
    // grab() renders the widget itself, not the screen, so the window's colour appears here only
    // if the layer paints it. The point (5, 5) lies outside the panel of each layer tested.
    static QColor corner(QWidget *layer) { return layer->grab().toImage().pixelColor(5, 5); }
    // `shown` is `base` under a dim: darker, but neither black nor the bare colour.
    static bool isDimmed(const QColor &shown, const QColor &base) {
        // For a red base (255, 0, 0), red must be 41 to 254 and the other two below 30: (128, 0,
        // 0) passes, while black and the undimmed red both fail. The upper limit for a zero
        // channel also rejects a picture left over from another colour.
        const auto channel = [](int s, int b) { return b == 0 ? s < 30 : s > 40 && s < b; };
        return channel(shown.red(), base.red()) && channel(shown.green(), base.green()) &&
               channel(shown.blue(), base.blue());
    }

private slots:
    void initTestCase() { Motion::setTimeScale(0); }
    // Qt Test calls init() and cleanup() around every data row, not just every test function, so
    // rows share no window.
    void init() {
        window = std::make_unique<QWidget>();
        window->resize(480, 860);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        // A failed check returns from a test early, possibly with the scale still at 1; cleanup()
        // runs in that case too.
        Motion::setTimeScale(0);
        window.reset();
    }

    void confirmRunsOnlyOnConfirmAndAfterClose_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("runs");
        QTest::newRow("确定") << u"confirm"_s << true;
        QTest::newRow("Enter") << u"enter"_s << true;
        QTest::newRow("取消") << u"cancel"_s << false;
        QTest::newRow("Escape") << u"escape"_s << false;
        // Return must press the focused button, not confirm regardless of the focus.
        QTest::newRow("Enter on focused 取消") << u"enter on cancel"_s << false;
    }
    void confirmRunsOnlyOnConfirmAndAfterClose() {
        QFETCH(QString, how);
        QFETCH(bool, runs);
        int ran = 0;
        bool visibleWhenRun = true;
        // The handler reads `dialog` by reference while that variable is still being initialised.
        // This holds only because the handler runs after confirm() has returned.
        QPointer<MessageDialog> dialog = MessageDialog::confirm(window.get(), u"确认退出吗？"_s, [&] {
            ++ran;
            // The flag starts as true, so only a handler that runs with the dialog hidden or gone
            // can clear it.
            visibleWhenRun = dialog && dialog->isVisible();
        });
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QLabel *>(u"dialogTitle"_s)->text(), u"提示"_s);
        QCOMPARE(dialog->cancelButton()->text(), u"取消"_s);
        QCOMPARE(dialog->confirmButton()->text(), u"确定"_s);
        if (how == u"enter on cancel"_s)
            dialog->cancelButton()->setFocus();
        // Both Enter rows end in the last branch and differ only in the focus set above. Keys go
        // to the focused widget, as from a keyboard, or to the dialog when nothing has the focus.
        if (how == u"confirm"_s)
            dialog->confirmButton()->click();
        else if (how == u"cancel"_s)
            dialog->cancelButton()->click();
        else
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog.data(),
                            how == u"escape"_s ? Qt::Key_Escape : Qt::Key_Return);
        // The handler is due by the time the dialog is destroyed, so a count of 0 after this wait
        // means it was not called, not that it was checked too early.
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(ran, runs ? 1 : 0);
        if (runs)
            QVERIFY(!visibleWhenRun);
    }

    void confirmHandlerCanKeepTheDialogOpen() {
        int presses = 0;
        bool closed = false;
        MessageDialog::Options o;
        o.iconPath = u":/assets/imgs/dialog/warning.png"_s;
        o.title = u"IE代理配置"_s;
        o.message = u"M"_s;
        o.warning = u"建议关闭杀毒软件后进行设置"_s;
        o.cancelText = u"取消"_s;
        o.confirmText = u"配置"_s;
        // With this handler set, a press on the confirm button does not close the dialog by
        // itself; accept() does, and onConfirm follows. Here press 1 leaves the dialog open and
        // press 2 closes it.
        o.onConfirmPressed = [&](MessageDialog &d) {
            if (++presses == 2)
                d.accept(); // the first attempt failed, the second worked
        };
        o.onConfirm = [&] { closed = true; };
        QPointer<MessageDialog> dialog = MessageDialog::open(window.get(), o);
        QCOMPARE(dialog->findChild<QLabel *>(u"dialogWarning"_s)->text(), u"建议关闭杀毒软件后进行设置"_s);
        // The pixmap would be null if the icon path did not lead to a readable image.
        QVERIFY(!dialog->findChild<QLabel *>(u"dialogIcon"_s)->pixmap().isNull());
        dialog->confirmButton()->click();
        // Runs the event loop for a moment, so that a close queued by the first press would show
        // in the next check.
        QTest::qWait(20);
        QVERIFY(dialog && dialog->isVisible());
        dialog->confirmButton()->click();
        QTRY_VERIFY(closed);
    }

    void presetAnswerAnswersTheNextDialog() {
        bool ran = false;
        // Has to be set before the dialog opens; no button is pressed in this test.
        ModalLayer::presetNextAnswer(QDialog::Accepted);
        MessageDialog::confirm(window.get(), u"确认退出登录账号吗？"_s, [&ran] { ran = true; });
        QTRY_VERIFY(ran);
    }

    // A layer opened over a screen closes when the screen goes, and runs none of the caller's actions, even
    // when its button was pressed and the screen goes while it is still closing.
    void layerOfAGoneScreenRunsNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("pressed");
        // Three kinds, each with and without a press, give six rows. A notice differs from a
        // question in having no cancel text.
        for (const QString &kind : {u"notice"_s, u"question"_s, u"action sheet"_s}) {
            QTest::addRow("%s, while open", qPrintable(kind)) << kind << false;
            QTest::addRow("%s, after a press", qPrintable(kind)) << kind << true;
        }
    }
    void layerOfAGoneScreenRunsNothing() {
        QFETCH(QString, kind);
        QFETCH(bool, pressed);
        auto *screen = new QWidget(window.get());
        int ran = 0;
        // The close animation has to take real time, or the layer would be gone before the screen
        // is deleted.
        Motion::setTimeScale(1);
        QPointer<ModalLayer> layer;
        QPushButton *button = nullptr;
        if (kind == u"action sheet"_s) {
            layer = ActionSheet::open(screen, u"请选择"_s, {u"保存二维码"_s}, [&ran](int) { ++ran; });
            button = layer->findChild<QPushButton *>(u"actionSheetItem0"_s);
        } else {
            MessageDialog::Options o;
            o.title = u"登录信息已过期"_s;
            o.confirmText = u"确定"_s;
            if (kind == u"question"_s)
                o.cancelText = u"取消"_s;
            o.onConfirm = [&ran] { ++ran; };
            // Both handlers add to the same counter, so a screen's end that was reported as a
            // cancel would fail the test as well.
            o.onCancel = [&ran] { ++ran; };
            auto *dialog = MessageDialog::open(screen, o);
            layer = dialog;
            button = dialog->confirmButton();
        }
        if (pressed) {
            button->click();
            QVERIFY(layer->isVisible()); // still closing
        }
        // A direct delete, not deleteLater(): the screen goes at this point, in the middle of the
        // close when the button was pressed. The layer may follow a little later, hence the wait.
        delete screen;
        QTRY_VERIFY(layer.isNull());
        QCOMPARE(ran, 0);
    }

    void actionSheetReportsThePosition_data() {
        QTest::addColumn<int>("item");
        QTest::newRow("first") << 0;
        QTest::newRow("second") << 1;
    }
    void actionSheetReportsThePosition() {
        QFETCH(int, item);
        // A list rather than a single number, so that a position reported twice in a row does not
        // pass for one report.
        QList<int> chosen;
        ActionSheet::open(window.get(), u"请选择加速类型"_s, {u"智能代理"_s, u"全局代理"_s},
                          [&chosen](int p) { chosen << p; });
        auto *sheet = openLayer<ActionSheet>();
        auto *button = sheet->findChild<QPushButton *>(u"actionSheetItem%1"_s.arg(item));
        QCOMPARE(button->text(), item == 0 ? u"智能代理"_s : u"全局代理"_s);
        button->click();
        // The position may arrive only after the sheet has closed, so the comparison is retried.
        QTRY_COMPARE(chosen, QList<int>{item});
    }

    void actionSheetCancelAndOutsideReportNothing_data() {
        QTest::addColumn<bool>("outside");
        QTest::newRow("取消") << false;
        QTest::newRow("click outside") << true;
    }
    void actionSheetCancelAndOutsideReportNothing() {
        QFETCH(bool, outside);
        bool reported = false;
        QPointer<ActionSheet> sheet = ActionSheet::open(
            window.get(), u"请选择"_s, {u"保存二维码"_s, u"复制连接"_s}, [&](int) { reported = true; });
        // The click below is aimed by position, so the sheet must first have reached its final
        // place. The point (240, 20) is near the top edge, above the panel.
        QTRY_VERIFY(sheet->progress() == 1.0);
        if (outside)
            QTest::mouseClick(sheet.data(), Qt::LeftButton, {}, QPoint(240, 20));
        else
            sheet->findChild<QPushButton *>(u"actionSheetCancel"_s)->click();
        QTRY_VERIFY(sheet.isNull());
        QVERIFY(!reported);
    }

    // A message may carry a service text (the price of a traffic reset): markup in it is shown as it is,
    // never interpreted.
    void textsAreNeverMarkup() {
        const QString message = u"重置流量需要支付<b>5</b><img src=\"file:///etc/x.png\">元"_s;
        MessageDialog::Options o;
        o.title = u"<i>提示</i>"_s;
        o.message = message;
        o.warning = u"<a href=\"http://x\">x</a>"_s;
        o.confirmText = u"确定"_s;
        MessageDialog *dialog = MessageDialog::open(window.get(), o);
        for (const auto &[name, text] :
             {std::pair{u"dialogTitle"_s, o.title}, std::pair{u"dialogMessage"_s, message},
              std::pair{u"dialogWarning"_s, o.warning}}) {
            QLabel *label = dialog->findChild<QLabel *>(name);
            QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(label);
            // For a label holding rich text, Qt gives the plain text without tags as the
            // accessible name. An interpreted title would read 提示 here instead of `<i>提示</i>`, a
            // difference that label->text() would not reveal.
            QCOMPARE(reader->text(QAccessible::Name), text);
        }
        dialog->reject();
    }

    // Without a compositor a translucent layer shows black where the window should be; the layers then paint
    // the window themselves, dimmed. A point outside the panel shows the window's colour, darker, and
    // follows the window when it changes under the layer.
    void layerShowsTheWindowWithoutTranslucency_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("dialog") << u"dialog"_s;
        QTest::newRow("sheet") << u"sheet"_s;
        QTest::newRow("loading") << u"loading"_s;
    }
    void layerShowsTheWindowWithoutTranslucency() {
        QFETCH(QString, kind);
        const bool wasInUse = WindowPicture::inUse();
        // The switch is shared by the whole process and must be on before the layer is built. The
        // guard restores it even when a failed check returns early, so later tests are not
        // affected.
        WindowPicture::setInUse(true);
        const auto restore = qScopeGuard([wasInUse] { WindowPicture::setInUse(wasInUse); });
        paint(window.get(), u"#ff0000"_s);
        QPointer<QWidget> layer;
        if (kind == u"dialog"_s) {
            layer = MessageDialog::confirm(window.get(), u"确认退出吗？"_s, [] {});
        } else if (kind == u"sheet"_s) {
            layer = BottomSheet::open(window.get(), new QLabel(u"套餐选择"_s), 440);
        } else {
            // The overlay belongs to the window, which deletes it in cleanup().
            auto *overlay = new LoadingOverlay(window.get());
            overlay->showLoading(u"加载中…"_s);
            layer = overlay;
        }
        QTRY_VERIFY(layer->isVisible());
        QVERIFY(!layer->testAttribute(Qt::WA_TranslucentBackground));
        QTRY_VERIFY2(isDimmed(corner(layer), Qt::red), qPrintable(corner(layer).name()));
        // The layer stays open while the colour changes. A picture kept from before would still be
        // red, and isDimmed() with a blue base rejects that.
        paint(window.get(), u"#0000ff"_s);
        QTRY_VERIFY2(isDimmed(corner(layer), Qt::blue), qPrintable(corner(layer).name()));
    }

    // The loading indicator stays built between calls; hidden, it must not keep a picture of the window.
    void hiddenLayerHoldsNoPicture() {
        const bool wasInUse = WindowPicture::inUse();
        WindowPicture::setInUse(true);
        const auto restore = qScopeGuard([wasInUse] { WindowPicture::setInUse(wasInUse); });
        auto *overlay = new LoadingOverlay(window.get());
        auto *picture = overlay->findChild<WindowPicture *>();
        QVERIFY(picture);
        overlay->showLoading(u"加载中…"_s);
        QTRY_VERIFY(overlay->isVisible() && picture->holdsPicture());
        overlay->dismiss();
        QTRY_VERIFY(!overlay->isVisible());
        QVERIFY(!picture->holdsPicture());
        // A repaint of the window is what could make a picture that still follows it be taken
        // again. The wait leaves time for that before the second check.
        window->update();
        QTest::qWait(250);
        QVERIFY(!picture->holdsPicture());
    }

    // Between calls the indicator keeps no window of its own (a window-sized backing store each), and it
    // comes back as before: loading, a toast, loading again.
    void dismissedIndicatorKeepsNoWindow() {
        Motion::setTimeScale(1); // a toast stays for its time
        auto *overlay = new LoadingOverlay(window.get());
        for (const bool loading : {true, false, true}) {
            if (loading)
                overlay->showLoading(u"加载中…"_s);
            else
                overlay->showError(u"网络错误"_s);
            QTRY_VERIFY(overlay->isVisible());
            // windowHandle() is non-null only while the widget has a native window, so it tells a
            // released window from one that is merely hidden.
            QVERIFY(overlay->windowHandle());
            QVERIFY(QTest::qWaitForWindowExposed(overlay));
            QCOMPARE(overlay->accessibleName(), loading ? u"加载中…"_s : u"网络错误"_s);
            overlay->dismiss();
            QTRY_VERIFY(!overlay->windowHandle());
            QVERIFY(overlay->isHidden());
        }
        // Still following the window once it has none of its own.
        window->resize(500, 880);
        // The window grew to 500x880 while the overlay had no native window, so the overlay has to
        // pick up the new size when it is shown again.
        overlay->showLoading(u"加载中…"_s);
        QTRY_VERIFY(overlay->isVisible());
        QTRY_COMPARE(overlay->size(), window->size());
    }

    // A dialog over a sheet shows the sheet's panel under its dim, not the bare window; once the dialog
    // goes, the sheet shows the window again.
    void stackedLayersShowTheLayerBelow() {
        const bool wasInUse = WindowPicture::inUse();
        WindowPicture::setInUse(true);
        const auto restore = qScopeGuard([wasInUse] { WindowPicture::setInUse(wasInUse); });
        paint(window.get(), u"#ff0000"_s);
        // White content under a red window tells the two pictures apart: dimmed white keeps all
        // three channels above 40, while dimmed red leaves green and blue near 0.
        auto *content = new QLabel(u"套餐选择"_s);
        content->setStyleSheet(u"background: #ffffff;"_s);
        content->setAutoFillBackground(true);
        QPointer<BottomSheet> sheet = BottomSheet::open(window.get(), content, 440);
        QTRY_COMPARE(sheet->progress(), 1.0);
        QPointer<MessageDialog> dialog = MessageDialog::confirm(window.get(), u"确认退出吗？"_s, [] {});
        QTRY_COMPARE(dialog->progress(), 1.0);
        // Five pixels in from the left and bottom edges, which lies inside the sheet's panel but
        // outside the dialog's. The point is measured on the sheet and used on the dialog, so both
        // must cover the same area.
        const QPoint inSheet(5, sheet->height() - 5);
        QTRY_VERIFY2(isDimmed(dialog->grab().toImage().pixelColor(inSheet), Qt::white),
                     qPrintable(dialog->grab().toImage().pixelColor(inSheet).name()));
        dialog->reject();
        QTRY_VERIFY(dialog.isNull());
        // The corner lies above the sheet's panel, so it shows the window behind the sheet and not
        // the white content.
        QTRY_VERIFY(isDimmed(corner(sheet), Qt::red));
    }

    void bottomSheetDestroysItsWidgetWhenClosedFromOutside() {
        QPointer<QWidget> content = new QLabel(u"套餐选择"_s);
        QPointer<BottomSheet> sheet = BottomSheet::open(window.get(), content, 440);
        QTRY_VERIFY(sheet->progress() == 1.0);
        QCOMPARE(sheet->panel()->height(), 440);
        // QRect::bottom() is the last row inside the rectangle, hence the 1. In a sheet 860 high
        // the panel covers rows 420 to 859, so the click at y = 500 hits it and the one at y = 200
        // falls outside.
        QCOMPARE(sheet->panel()->geometry().bottom(), sheet->height() - 1);
        QTest::mouseClick(sheet.data(), Qt::LeftButton, {}, QPoint(240, 500)); // the sheet itself: stays
        QTest::qWait(20);
        QVERIFY(sheet);
        QTest::mouseClick(sheet.data(), Qt::LeftButton, {}, QPoint(240, 200));
        // The sheet owns the widget handed to open(), and closing the sheet must destroy it too.
        QTRY_VERIFY(content.isNull());
    }
};

QTEST_MAIN(TstDialogs)
#include "tst_dialogs.moc"
