/*
 * Checks the log screen from the buffer that collects lines, through the model that filters them,
 * to the list, the clipboard and the saved file. Most tests use LogFixture, a page on a private
 * buffer; the last one runs the whole application and reads the log it wrote itself. Appended
 * lines reach the model on a later turn, so tests poll for them or call catchUp(), whereas a
 * changed filter takes effect at once. Lines carry a time in front, which lineText() cuts off
 * before comparing.
 */
#include "FakeUserFeedback.h"
#include "HomeFixture.h"
#include "app/HostMessages.h"
#include "connection/HostMessageReceiver.h"
#include "core/common/LogBuffer.h"
#include "ui/kit/PageTitleBar.h"
#include "ui/screens/home/HomeMenu.h"
#include "ui/screens/log/LogModel.h"
#include "ui/screens/log/LogPage.h"

#include <QAccessible>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// A log screen of its own buffer, shown at the window's size.
struct LogFixture {
    // The lines are in the buffer before the page is made, so the page opens on a log that already
    // has content. A small capacity lets a test push the oldest lines out.
    explicit LogFixture(qsizetype capacity = LogBuffer::kCapacity, int lines = 0) : buffer(capacity) {
        for (int i = 0; i < lines; ++i)
            buffer.append(u"line %1"_s.arg(i));
        page = std::make_unique<LogPage>(buffer);
        page->resize(480, 860);
        page->show();
    }
    QListView *view() const { return page->view(); }
    QScrollBar *scroll() const { return view()->verticalScrollBar(); }
    // The row counts the lines that pass the filter, not the lines in the buffer.
    QString rowText(int row) const { return page->model()->index(row).data().toString(); }
    // The text of the rows at the top and the bottom edge of the view.
    QString topText() const { return view()->indexAt(QPoint(4, 2)).data().toString(); }
    // Looks a few pixels inside the edge so that the point falls on a row. With no row there the
    // index is invalid and the text empty.
    QString bottomText() const {
        return view()->indexAt(QPoint(4, view()->viewport()->height() - 3)).data().toString();
    }
    // The difference of the two sequence numbers is the number of lines still held. The comparison
    // makes sense only without a filter, which would lower the row count.
    bool caughtUp() const { return page->model()->rowCount() == buffer.endSeq() - buffer.firstSeq(); }
    // Null as long as the page has no dialog of this name.
    QFileDialog *saveDialog() const { return page->findChild<QFileDialog *>(u"saveLogDialog"_s); }

    // Declared before the page so that it is destroyed after it, since the page shows this very
    // buffer.
    LogBuffer buffer;
    std::unique_ptr<LogPage> page;
    FakeUserFeedback feedback;
};

QString lineText(const QString &shown) {
    return shown.mid(9); // after "HH:mm:ss "
}
} // namespace

class TstLogPage : public QObject {
    Q_OBJECT
private slots:
    void init() { Motion::setTimeScale(0); }

    // A screen reader meets a list with one row per line, each carrying its text.
    void linesAreRowsOfAList() {
        LogFixture f;
        f.buffer.append(u"请求地址:http://127.0.0.1:18199/ssr/app/version"_s);
        f.buffer.append(u"<b>not bold</b> & plain"_s);
        // Brings the two lines into the model now instead of on a later turn, so the rows can be
        // counted without waiting.
        f.page->model()->catchUp();
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(f.view());
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), 2);
        QCOMPARE(lineText(list->child(0)->text(QAccessible::Name)),
                 u"请求地址:http://127.0.0.1:18199/ssr/app/version"_s);
        // Markup in a line is read out as it was written, tags included.
        QCOMPARE(lineText(list->child(1)->text(QAccessible::Name)), u"<b>not bold</b> & plain"_s);
        QCOMPARE(f.page->findChild<PageTitleBar *>()->titleLabel()->text(), u"操作日志"_s);
        auto *filter = f.page->findChild<QLineEdit *>(u"logFilter"_s);
        QCOMPARE(filter->placeholderText(), u"搜索日志"_s);
        // A placeholder disappears once something is typed, so the field needs the words as its
        // name as well.
        QCOMPARE(filter->accessibleName(), u"搜索日志"_s);
    }

    void followsNewLinesOnlyFromTheBottom() {
        // Leaves room for 50 more lines before the oldest ones are dropped.
        LogFixture f(300, 250);
        QVERIFY(QTest::qWaitForWindowExposed(f.page.get()));
        // The list opens at its end, with the newest line in view.
        QTRY_COMPARE(lineText(f.bottomText()), u"line 249"_s);
        f.buffer.append(u"line 250"_s);
        QTRY_COMPARE(lineText(f.bottomText()), u"line 250"_s);

        // Scrolled up, the user's lines stay where they are, also when the oldest lines go.
        f.scroll()->setValue(150);
        const QString reading = f.topText();
        QCOMPARE(lineText(reading), u"line 150"_s);
        for (int i = 251; i < 351; ++i)
            f.buffer.append(u"line %1"_s.arg(i));
        QTRY_VERIFY(f.caughtUp());
        QCOMPARE(lineText(f.rowText(0)), u"line 51"_s);
        // The row being read moved from index 150 to 99. The bar has to move back by the same 51,
        // or the text would slide away under the reader.
        QCOMPARE(f.topText(), reading);

        // Back at the bottom, it follows again.
        f.scroll()->setValue(f.scroll()->maximum());
        f.buffer.append(u"line 351"_s);
        QTRY_COMPARE(lineText(f.bottomText()), u"line 351"_s);
    }

    // The rows look exactly as the list's plain delegate paints them, also after the rows moved, changed,
    // went or were selected: a row never shows a picture of what it showed before.
    void rowsLookAsThePlainListPaintsThem_data() {
        // Steps are separated by commas and run in order; an empty string compares the list as it
        // opened.
        QTest::addColumn<QString>("steps");
        QTest::newRow("lines in view") << u""_s;
        QTest::newRow("a new line moved the rows up") << u"append"_s;
        QTest::newRow("the oldest lines went") << u"append,append,append"_s;
        QTest::newRow("filtered") << u"append,filter"_s;
        QTest::newRow("narrower") << u"append,narrow"_s;
        QTest::newRow("a row selected") << u"select"_s;
        QTest::newRow("scrolled back") << u"append,up"_s;
        QTest::newRow("hidden and shown again") << u"hide,append"_s;
    }
    void rowsLookAsThePlainListPaintsThem() {
        QFETCH(QString, steps);
        LogFixture f(60);
        // Fills the buffer to its capacity, so each later line pushes an old one out.
        for (int i = 0; i < 60; ++i)
            f.buffer.append(
                u"%1 请求地址:http://127.0.0.1:18199/ssr/ssr-line/lines?page=%1 返回 200，耗时 12 ms"_s.arg(
                    i));
        QVERIFY(QTest::qWaitForWindowExposed(f.page.get()));
        QTRY_VERIFY(f.caughtUp());
        // Paints the viewport into an image through whichever delegate is set at that moment.
        const auto shown = [&f] { return f.view()->viewport()->grab().toImage(); };
        shown(); // the rows' pictures are made; what follows shows them again
        for (const QString &step : steps.split(u',', Qt::SkipEmptyParts)) {
            if (step == u"append") {
                // One round leaves 35 of the first 60 lines; three rounds add 75 and leave none of
                // them.
                for (int i = 0; i < 25; ++i)
                    f.buffer.append(u"新的一行 %1 accepted tcp:example.com:443 [http -> proxy]"_s.arg(i));
                QTRY_VERIFY(f.caughtUp());
            } else if (step == u"filter") {
                // Matches number 1 and numbers 10 to 19, which makes 11 of the 25 new lines and
                // none of the old ones.
                f.page->findChild<QLineEdit *>(u"logFilter"_s)->setText(u"新的一行 1"_s);
            } else if (step == u"narrow") {
                // The row width changes while the texts stay, so pictures made for 480 pixels no
                // longer fit.
                f.page->resize(300, 860);
            } else if (step == u"select") {
                // The last row but one, which is in view because the list stands at its end.
                f.view()->setCurrentIndex(f.page->model()->index(f.page->model()->rowCount() - 2, 0));
            } else if (step == u"up") {
                f.scroll()->setValue(f.scroll()->value() - 5);
            } else if (step == u"hide") {
                f.page->hide();
                f.page->show();
                QVERIFY(QTest::qWaitForWindowExposed(f.page.get()));
            }
            QCoreApplication::processEvents();
            // Grabbing after every step makes pictures of this state too, so that the next step
            // can catch one that has gone stale.
            shown();
        }
        const QImage withPictures = shown();
        // The view does not own its delegate. The page's own is kept here and put back before the
        // local one goes out of scope.
        QAbstractItemDelegate *delegate = f.view()->itemDelegate();
        QStyledItemDelegate plain;
        f.view()->setItemDelegate(&plain);
        const QImage painted = shown();
        f.view()->setItemDelegate(delegate);
        QVERIFY(!painted.isNull());
        // Compared pixel by pixel over the whole viewport, so a single outdated row is enough to
        // fail.
        QCOMPARE(withPictures, painted);
    }

    void filterShowsMatchingLines() {
        LogFixture f;
        for (const QString &line : {u"alpha"_s, u"Beta one"_s, u"gamma beta"_s})
            f.buffer.append(line);
        auto *filter = f.page->findChild<QLineEdit *>(u"logFilter"_s);
        // Typed key by key, so the filter runs on every prefix. Upper case finds "Beta one" and
        // "gamma beta" alike, as case does not count.
        QTest::keyClicks(filter, u"BETA"_s);
        QStringList shown;
        for (const QString &line : f.page->model()->shownLines())
            shown << lineText(line);
        QCOMPARE(shown, (QStringList{u"Beta one"_s, u"gamma beta"_s}));
        // Lines that arrive while filtering are filtered too.
        f.buffer.append(u"delta"_s);
        f.buffer.append(u"beta three"_s);
        // Two lines matched before and one of the two new ones does, so "delta" must have been
        // held back.
        QTRY_COMPARE(f.page->model()->rowCount(), 3);
        QCOMPARE(lineText(f.rowText(2)), u"beta three"_s);
        auto *noMatch = f.page->findChild<QLabel *>(u"logNoMatch"_s);
        // The label exists from the start and is only shown or hidden.
        QVERIFY(noMatch && noMatch->isHidden());
        // A filter that matches nothing says so; a line that matches later takes the message away.
        filter->setText(u"epsilon"_s);
        QCOMPARE(f.page->model()->rowCount(), 0);
        QVERIFY(noMatch->isVisible());
        QCOMPARE(noMatch->text(), u"没有匹配的日志"_s);
        f.buffer.append(u"epsilon arrives"_s);
        QTRY_VERIFY(noMatch->isHidden());
        filter->clear();
        // Three lines at first, then two, then one: the filter hid lines but lost none of them.
        QCOMPARE(f.page->model()->rowCount(), 6);
        QVERIFY(noMatch->isHidden());
    }

    void copyAllCopiesTheShownLines() {
        LogFixture f;
        f.buffer.append(u"连接成功"_s);
        f.buffer.append(u"other"_s);
        f.page->findChild<QLineEdit *>(u"logFilter"_s)->setText(u"连接"_s);
        f.page->findChild<QPushButton *>(u"copyLogButton"_s)->click();
        const QString copied = QGuiApplication::clipboard()->text();
        // One line without a break at its end. The saved file differs here, as it ends every line
        // with one.
        QCOMPARE(copied.split(u'\n').size(), 1);
        QCOMPARE(lineText(copied), u"连接成功"_s);
        QCOMPARE(f.feedback.toasts(), QStringList{u"success:日志已复制"_s});
    }

    void saveWritesTheShownLinesAsUtf8() {
        LogFixture f;
        f.buffer.append(u"✅ xray.exe 已被终止"_s);
        f.buffer.append(u"请求地址:/app/version"_s);
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The dialog is expected to propose this folder, which need not exist yet on the machine
        // running the test.
        QVERIFY(QDir().mkpath(documents));
        f.page->findChild<QPushButton *>(u"saveLogButton"_s)->click();
        // click() returns while the dialog is still open, which lets the test look at it and
        // append a line before accepting.
        QFileDialog *dialog = f.saveDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        const QFileInfo proposed(dialog->selectedFiles().value(0));
        QCOMPARE(proposed.absolutePath(),
                 QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                     .absoluteFilePath());
        static const QRegularExpression name(u"^norvel-log-\\d{8}-\\d{6}\\.txt$"_s);
        QVERIFY2(name.match(proposed.fileName()).hasMatch(), qPrintable(proposed.fileName()));
        // A line that comes after the press is not in the file: it saves what was shown.
        f.buffer.append(u"later"_s);

        QTemporaryDir dir;
        const QString path = dir.filePath(u"saved.txt"_s);
        dialog->selectFile(path);
        // QFileDialog declares accept() as protected, QDialog as public. The call is virtual, so
        // the file dialog's version still runs.
        static_cast<QDialog *>(dialog)->accept(); // as its own save button does
        QFile file(path);
        // There is no wait: the file must be complete when accept() returns.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        // Two lines, each closed by a break, split into three parts, the last one empty.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lineText(lines.at(0)), u"✅ xray.exe 已被终止"_s);
        QCOMPARE(lineText(lines.at(1)), u"请求地址:/app/version"_s);
        QCOMPARE(lines.at(2), QString());
        QCOMPARE(f.feedback.toasts(), QStringList{u"success:日志已保存"_s});
    }

    void saveFailureLeavesNoFile_data() {
        QTest::addColumn<QString>("target");
        // Only "taken" is created in the temporary folder; "missing" is not there.
        QTest::newRow("folder that does not exist") << u"missing/saved.txt"_s;
        QTest::newRow("name of an existing folder") << u"taken"_s;
    }
    void saveFailureLeavesNoFile() {
        QFETCH(QString, target);
        LogFixture f;
        f.buffer.append(u"line"_s);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(u"taken"_s));
        f.page->save();
        QVERIFY(f.saveDialog());
        // Sent by hand because the dialog would not itself accept a missing folder or the name of
        // a directory. This way the path goes straight to the writing code.
        emit f.saveDialog()->fileSelected(dir.filePath(target));
        QCOMPARE(f.feedback.toasts(), QStringList{u"error:日志保存失败"_s});
        // Hidden entries are listed as well, so a temporary file left behind would be noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{u"taken"_s});
        QVERIFY(QFileInfo(dir.filePath(u"taken"_s)).isDir());
    }

    // The side menu's "操作日志" reaches the client's own receiver, which opens the screen; nothing the
    // connection wrote on the way holds the token, the password or the configuration.
    void menuItemOpensTheLogWithoutSecrets() {
        HomeFixture f;
        HostMessageReceiver receiver(*f.host);
        // From here the receiver takes the client's messages in place of the fixture's host, which
        // it wraps.
        V2rayUtil::install(&receiver);
        HostMessages::receive(receiver, f.app);
        // Made without a buffer of its own, so it shows what the application logged.
        Navigator::registerRoute(HostMessages::kLogRoute, [] { return new LogPage; });
        // The marked values are stored before the home screen comes up, so they are in place
        // during the whole connection.
        AppCommon::setStorage(StoreKeys::kUserToken, u"tok-Secret-Log"_s);
        AppCommon::setStorage(StoreKeys::kPassword, u"pw-Secret-Log"_s);
        QVERIFY(f.waitForHome());
        f.storeLine();
        f.replies.insert("/ssr-line/v2rayConfig/7/1",
                         homeEnvelope(200, u"{\"inbounds\":[],\"id\":\"cfg-Secret-Log\"}"_s));
        f.home()->findChild<Pressable *>(u"powerButton"_s)->press();
        // The connection has to be complete first, so that all it writes is in the log to be
        // searched.
        QTRY_VERIFY(f.home()->state().isConnected() && f.settled());

        f.home()->openMenu();
        f.home()->menu()->item(HomeMenu::Log)->click();
        QTRY_VERIFY(qobject_cast<LogPage *>(f.app->navigator()->top()));
        // The receiver dealt with the menu's message itself and passed nothing on to the host.
        QVERIFY(f.host->sent.isEmpty());
        auto *page = qobject_cast<LogPage *>(f.app->navigator()->top());
        const QString all = page->model()->shownLines().join(u'\n');
        // Proves that the connection did write to this log; an empty one would pass the checks
        // below just as well.
        QVERIFY(all.contains(u"update config"_s));
        for (const QString &secret : {u"tok-Secret-Log"_s, u"pw-Secret-Log"_s, u"cfg-Secret-Log"_s})
            QVERIFY2(!all.contains(secret), qPrintable(secret));
        // The receiver is a local and is destroyed before the fixture, so the fixture's host has
        // to be back in place by then.
        V2rayUtil::install(f.host);
    }
};

QTEST_MAIN(TstLogPage)
#include "tst_logpage.moc"
