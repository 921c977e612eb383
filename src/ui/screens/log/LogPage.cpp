/*
 * Shows the log model in a list under a title bar and a filter field, and gives the filtered lines
 * to the clipboard or to a file. Scroll bar signals keep m_following up to date, and it decides
 * what a change of the rows does: followIfAtBottom moves to the new end, or keepPlace shifts the
 * view by the rows that were dropped. Copy and save both run the model's catchUp first and then
 * work on a list of strings, apart from the view.
 */
#include "ui/screens/log/LogPage.h"

#include "core/common/DebugLog.h"
#include "core/common/LogBuffer.h"
#include "core/common/UserFeedback.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/PageTitleBar.h"
#include "ui/kit/Style.h"
#include "ui/screens/log/LogLineDelegate.h"
#include "ui/screens/log/LogModel.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int kLogFontSize = 13;
constexpr int kInset = 12;
} // namespace

LogPage::LogPage(QWidget *parent) : LogPage(LogBuffer::instance(), parent) {}

LogPage::LogPage(LogBuffer &buffer, QWidget *parent) : QWidget(parent), m_model(new LogModel(buffer, this)) {
    setObjectName(u"logPage"_s);
    // A plain QWidget subclass paints its style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    const QString grey = QColor::fromRgba(Style::kPageGreyColor).name();
    setStyleSheet(u"#logPage { background: %1; }"_s.arg(grey));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new PageTitleBar(kTitle, QColor::fromRgba(Style::kGrayColor),
                                 QColor::fromRgba(Style::kWhiteColor), this);
    QPushButton *copy = bar->addAction(kCopyText, u"copyLogButton"_s);
    QPushButton *saveButton = bar->addAction(kSaveText, u"saveLogButton"_s);
    connect(copy, &QPushButton::clicked, this, &LogPage::copyAll);
    connect(saveButton, &QPushButton::clicked, this, &LogPage::save);
    column->addWidget(bar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(kInset, kInset, kInset, kInset);
    body->setSpacing(kInset);
    column->addLayout(body, 1);

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(u"logFilter"_s);
    m_filter->setPlaceholderText(kFilterHint);
    m_filter->setAccessibleName(kFilterHint);
    m_filter->setClearButtonEnabled(true);
    m_filter->setFont(Fonts::text(Style::kBodyFontSize + 1));
    m_filter->setMinimumHeight(Style::kFieldHeight);
    m_filter->setStyleSheet(u"QLineEdit { background: white; border: 1px solid %1; border-radius: %2px; "
                            u"padding: 0 10px; } QLineEdit:focus { border: 2px solid %3; }"_s.arg(
                                QColor::fromRgba(Style::kDividerColor).name(),
                                QString::number(Style::kFieldRadius),
                                QColor::fromRgba(Style::kAmberColor).name()));
    // The flag is set after the filter, because the model's reset can move the scroll bar and so
    // change the flag. Each edit of the filter thus ends at the newest matching line, even if the
    // user had scrolled up before.
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model->setFilter(text);
        m_following = true;
        m_view->scrollToBottom();
    });
    body->addWidget(m_filter);

    m_view = new QListView(this);
    m_view->setObjectName(u"logLines"_s);
    m_view->setAccessibleName(kTitle);
    m_view->setFont(Fonts::text(kLogFontSize));
    // Every row has the height of one line: a long line is cut at the edge, copy and save give it whole.
    m_view->setUniformItemSizes(true);
    m_view->setWordWrap(false);
    m_view->setTextElideMode(Qt::ElideRight);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QColor background = QColor::fromRgba(Style::kWhiteColor);
    m_view->setStyleSheet(u"QListView { background: %1; border: 1px solid %2; border-radius: %3px; }"_s.arg(
        background.name(), QColor::fromRgba(Style::kDividerColor).name(),
        QString::number(Style::kFieldRadius)));
    // The delegate fills its row pictures with this colour, so it must stay the one the style
    // sheet gives the list; otherwise plain rows would stand out from the ground around them.
    m_view->setItemDelegate(new LogLineDelegate(background, m_view));
    m_view->setModel(m_model);
    body->addWidget(m_view, 1);

    // A filter that matches nothing says so, instead of leaving an empty box.
    m_noMatch = new QLabel(kNoMatchText, m_view->viewport());
    m_noMatch->setObjectName(u"logNoMatch"_s);
    m_noMatch->setFont(Fonts::text(Style::kBodyFontSize));
    m_noMatch->setStyleSheet(u"color: %1;"_s.arg(QColor::fromRgba(Style::kGrey500Color).name()));
    // A layout on the viewport keeps the label centred over the rows at whatever size the list
    // has.
    auto *centre = new QVBoxLayout(m_view->viewport());
    centre->addWidget(m_noMatch, 0, Qt::AlignCenter);
    // An empty log without a filter leaves the label hidden. The three signals below cover reset,
    // insertion and removal, and the model sends them after its rows have changed, so rowCount is
    // already the new one.
    const auto showNoMatch = [this] {
        m_noMatch->setVisible(!m_filter->text().isEmpty() && m_model->rowCount() == 0);
    };
    connect(m_model, &QAbstractItemModel::modelReset, this, showNoMatch);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, showNoMatch);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, showNoMatch);
    showNoMatch();

    QScrollBar *scroll = m_view->verticalScrollBar();
    // New rows raise the maximum but leave the value alone, so the flag still tells where the view
    // was before. At value 40 of 40, three more steps make the maximum 43; the flag is still true,
    // and followIfAtBottom sets the value to 43.
    connect(scroll, &QScrollBar::valueChanged, this,
            [this, scroll](int value) { m_following = value >= scroll->maximum(); });
    connect(scroll, &QScrollBar::rangeChanged, this, &LogPage::followIfAtBottom);
    connect(m_model, &LogModel::rowsDropped, this, &LogPage::keepPlace);
    m_view->scrollToBottom();
}

void LogPage::followIfAtBottom() {
    if (m_following)
        m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
}

// Rows above the view went: the lines the user is reading move up by as many rows, and so does the view.
void LogPage::keepPlace(int droppedRows) {
    // A view that follows is taken to the end by the range change and needs no shift.
    if (m_following)
        return;
    QScrollBar *scroll = m_view->verticalScrollBar();
    // Per item, the scroll bar counts rows: at value 30, four dropped rows give 26. Per pixel, the
    // count is multiplied by the height of one row, which holds because the rows are uniform. The
    // scroll bar bounds the result, so a view whose lines went themselves stops at the top.
    if (m_view->verticalScrollMode() == QAbstractItemView::ScrollPerItem)
        scroll->setValue(scroll->value() - droppedRows);
    else
        scroll->setValue(scroll->value() - droppedRows * m_view->sizeHintForRow(0));
}

void LogPage::copyAll() {
    // Lines written since the last turn of the event loop belong to what the user copies.
    m_model->catchUp();
    const QString text = m_model->shownLines().join(u'\n');
    QClipboard *clipboard = QGuiApplication::clipboard();
    // setText reports no failure, so the text is read back and compared.
    clipboard->setText(text);
    // Another program may hold the system clipboard; then nothing was copied.
    if (clipboard->text() != text) {
        DebugLog::write(u"复制日志失败：剪贴板不可用"_s);
        UserFeedback::current()->showError(kCopyFailedToast);
        return;
    }
    UserFeedback::current()->showSuccess(kCopiedToast);
}

void LogPage::save() {
    m_model->catchUp();
    // The list is taken before the dialog opens, since the log can go on growing while the user
    // picks a name.
    const QStringList lines = m_model->shownLines();
    auto *dialog = new QFileDialog(this, kSaveText, defaultSavePath(QDateTime::currentDateTime()));
    dialog->setObjectName(u"saveLogDialog"_s);
    // open() returns at once, so the dialog outlives this call and has to delete itself when it
    // closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Added to a name typed without an extension: "log" becomes "log.txt".
    dialog->setDefaultSuffix(u"txt"_s);
    // Holds its own copy of the lines. A cancelled dialog does not emit fileSelected, so nothing
    // is written then.
    connect(dialog, &QFileDialog::fileSelected, this, [lines](const QString &path) {
        if (!writeLines(path, lines)) {
            UserFeedback::current()->showError(kSaveFailedToast);
            return;
        }
        DebugLog::write(u"日志已保存："_s + path);
        UserFeedback::current()->showSuccess(kSavedToast);
    });
    dialog->open();
}

bool LogPage::writeLines(const QString &path, const QStringList &lines) {
    // The bytes go to a temporary file that commit() puts in place of `path`; until then a file
    // already there keeps its content.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        DebugLog::write(u"日志保存失败："_s + path + u' ' + file.errorString());
        return false;
    }
    QByteArray bytes = lines.join(u'\n').toUtf8();
    // join puts breaks only between lines, so the last one gets its own: "a" and "b" give
    // "a\nb\n". An empty list gives an empty file, not a blank line.
    if (!lines.isEmpty())
        bytes.append('\n');
    // A short write skips the commit. The error is logged before cancelWriting, while it still
    // describes what failed.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        DebugLog::write(u"日志保存失败："_s + path + u' ' + file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

QString LogPage::defaultSavePath(const QDateTime &now) {
    // The location can come back empty, and asking for it does not create the folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A dialog opened in a folder that is not there starts in the working folder instead.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    // Fixed-width parts from year down to second make the names sort by time.
    return QDir(folder).filePath(u"norvel-log-"_s + now.toString(u"yyyyMMdd-HHmmss"_s) + u".txt"_s);
}
