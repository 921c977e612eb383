#include "ui/screens/invite/ShareList.h"

#include "core/api/HttpUtils.h"
#include "core/common/AppCommon.h"
#include "core/common/DebugLog.h"
#include "core/common/UserFeedback.h"
#include "ui/kit/PageTitleBar.h"
#include "ui/kit/Style.h"
#include "ui/kit/WrapLabel.h"
#include "ui/screens/invite/InviteRecordDelegate.h"
#include "ui/screens/invite/InviteRecordModel.h"
#include "ui/screens/invite/InviteRecordReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QListView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The console line shows the start of the list; a whole list of thousands would bury everything else.
constexpr qsizetype kLoggedRecords = 20;
constexpr qsizetype kLoggedChars = 4'000;
constexpr int kLayoutBatch = 50;

QString listForLog(const QJsonArray &list) {
    QJsonArray head;
    for (qsizetype i = 0; i < list.size() && i < kLoggedRecords; ++i)
        head.append(list.at(i));
    QString text = WrapLabel::capped(QString::fromUtf8(QJsonDocument(head).toJson(QJsonDocument::Compact)),
                                     kLoggedChars);
    if (list.size() > kLoggedRecords)
        text += u" …共 %1 条"_s.arg(list.size());
    return text;
}
} // namespace

ShareList::ShareList(QWidget *parent) : QWidget(parent) {
    setObjectName(u"shareList"_s);
    setAttribute(Qt::WA_StyledBackground);
    const QString grey = QColor::fromRgba(Style::kRecordsPanelColor).name();
    setStyleSheet(u"#shareList { background: %1; }"_s.arg(grey));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PageTitleBar(u"推广记录"_s, QColor::fromRgba(Style::kGrayColor),
                                       QColor::fromRgba(Style::kWhiteColor), this));

    m_model = new InviteRecordModel(this);
    m_view = new QListView(this);
    m_view->setObjectName(u"inviteRecords"_s);
    m_view->setAccessibleName(u"推广记录"_s);
    m_delegate = new InviteRecordDelegate(m_view);
    m_view->setItemDelegate(m_delegate);
    m_view->setModel(m_model);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setResizeMode(QListView::Adjust);
    // Card heights are measured a batch at a time, so the first cards show before the rest are measured.
    m_view->setLayoutMode(QListView::Batched);
    m_view->setBatchSize(kLayoutBatch);
    // The panel's inset; the last card's gap below it makes up the rest of the bottom inset.
    m_view->setStyleSheet(u"QListView { background: %1; border: none; padding: %2px %2px %3px %2px; }"_s.arg(
        grey, QString::number(Style::kRecordsInset),
        QString::number(Style::kRecordsInset - Style::kRecordsGap)));
    m_view->installEventFilter(this);
    column->addWidget(m_view, 1);
}

bool ShareList::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int rows = m_model->rowCount();
        // End goes to the last card even while later cards are still waiting to be measured: measure them
        // all now, once, since the user asked for the end of the list.
        if (key->key() == Qt::Key_End && rows > 0 &&
            !m_view->visualRect(m_model->index(rows - 1)).isValid()) {
            m_view->setLayoutMode(QListView::SinglePass);
            m_view->doItemsLayout();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ShareList::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_fetched)
        return;
    m_fetched = true;
    m_view->setFocus();
    getDataList();
}

void ShareList::getDataList() {
    UserFeedback::current()->showLoading(u"查询中..."_s);
    // The client dismisses the loading indicator when the call ends.
    HttpUtils::instance().get(u"/ssr-invite/myInvites"_s, this,
                              [this](const BaseResponse &res) { showDataList(res); });
}

void ShareList::showDataList(const BaseResponse &res) {
    // An empty list after a failure would claim that nobody signed up through the user.
    if (res.statusCode != 200) {
        AppCommon::showFailure(res);
        if (AppCommon::sessionExpired(res))
            return;
    }
    DebugLog::write(listForLog(res.dataList));
    m_delegate->clearCache();
    m_model->setRecords(readInviteRecords(res.dataList));
}
