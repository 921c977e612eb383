/*
 * Fetches the lines, shows them as a row of cards and stores the one the user picks. The first
 * show starts the fetch, reads the stored line id and subscribes to line selections. The state
 * lives here, in m_lines, m_highlightedId and m_connected; cards receive copies of it through the
 * bind callback given to WindowedList in the constructor. A change of highlight or connection
 * therefore has to be followed by refresh(), and m_lines has to be replaced before the list is
 * given its new count.
 */
#include "ui/screens/lines/RecentConnection.h"

#include "core/api/HttpUtils.h"
#include "core/common/AppCommon.h"
#include "core/common/DebugLog.h"
#include "core/common/EventBus.h"
#include "core/common/GlobalConfig.h"
#include "core/common/UserFeedback.h"
#include "core/lines/LineMap.h"
#include "core/lines/LineSelectEvent.h"
#include "core/lines/LineSelection.h"
#include "core/store/StoreKeys.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/IconButton.h"
#include "ui/kit/Style.h"
#include "ui/kit/WindowedList.h"
#include "ui/screens/lines/LineText.h"
#include "ui/screens/lines/LinesStyle.h"
#include "ui/screens/lines/RecentCard.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;

namespace {
QString jsonText(const QJsonArray &array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}
QString jsonText(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
} // namespace

RecentConnection::RecentConnection(QWidget *parent) : QWidget(parent) {
    setObjectName(u"recentConnection"_s);

    m_title = new QLabel(u"优质线路"_s, this);
    m_title->setObjectName(u"recentTitle"_s);
    m_title->setFont(Fonts::text(LinesStyle::kPanelHeadingFontSize, QFont::Bold));
    m_refresh = new IconButton(u"refresh"_s, u"刷新"_s, LinesStyle::kPanelRefreshIconSize, this,
                               IconButton::Shape::Round);
    m_refresh->setObjectName(u"recentRefresh"_s);
    m_refresh->setFixedSize(LinesStyle::kPanelRefreshIconSize + 8, LinesStyle::kPanelRefreshIconSize + 8);
    connect(m_refresh, &Pressable::pressed, this, &RecentConnection::getServerList);
    m_hint = new QLabel(u"【连接数少速度可能更快】"_s, this);
    m_hint->setObjectName(u"recentHint"_s);
    m_hint->setFont(Fonts::text(LinesStyle::kPanelHintFontSize));

    auto *heading = new QHBoxLayout;
    heading->setContentsMargins(LinesStyle::kPanelIndent, 0, LinesStyle::kPanelIndent, 0);
    heading->setSpacing(4);
    heading->addWidget(m_title);
    heading->addWidget(m_refresh);
    heading->addWidget(m_hint);
    heading->addStretch(1);

    WindowedList::Metrics metrics;
    metrics.orientation = Qt::Horizontal;
    metrics.extent = LinesStyle::kCardWidth;
    metrics.gap = LinesStyle::kCardGap;
    metrics.leading = LinesStyle::kPanelIndent;
    metrics.trailing = LinesStyle::kCardGap;
    metrics.sideMargin = 0;
    metrics.overscan = LinesStyle::kOverscanItems;
    m_cards = new WindowedList(
        metrics,
        [this](QWidget *host) {
            auto *card = new RecentCard(host);
            // The index is read when the card is pressed, not when it is made, because the bind
            // callback below can give the same card another line.
            connect(card, &Pressable::pressed, this, [this, card] { select(card->index()); });
            return card;
        },
        [this](QWidget *item, int index) {
            // The cast relies on the callback above making nothing but RecentCards.
            auto *card = static_cast<RecentCard *>(item);
            const QJsonObject &line = m_lines.at(index);
            card->setLine(line, index);
            // Ids are compared as text, so a numeric 7 from the service matches a stored "7".
            // Until an id is known, no card is highlighted.
            card->setLook(m_highlightedId && LineText::of(line.value(u"id"_s)) == *m_highlightedId,
                          m_connected);
        });
    m_cards->setObjectName(u"recentCards"_s);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"recentScroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_cards);
    m_scroll->setFixedHeight(LinesStyle::kCardHeight);
    m_scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    m_cards->watch(m_scroll);
    m_scroll->viewport()->installEventFilter(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(LinesStyle::kPanelHeadingGap);
    column->addLayout(heading);
    column->addWidget(m_scroll);

    m_cards->setCount(0);
    // The first colours have to be set here: setConnected(false) returns early while m_connected
    // is already false.
    applyHeadingColours();
}

bool RecentConnection::eventFilter(QObject *watched, QEvent *event) {
    // The row only scrolls sideways: an ordinary mouse wheel turns it too.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        // The scroll bar is hidden by its policy but still holds the range and position of the
        // row, so it can take the wheel event.
        QCoreApplication::sendEvent(m_scroll->horizontalScrollBar(), event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void RecentConnection::setConnected(bool connected) {
    if (connected == m_connected)
        return;
    m_connected = connected;
    applyHeadingColours();
    refresh();
}

void RecentConnection::applyHeadingColours() {
    const QString colour = QColor::fromRgba(m_connected ? Style::kGrayColor : Style::kLightGreyColor).name();
    m_title->setStyleSheet(u"color: %1;"_s.arg(colour));
    m_hint->setStyleSheet(u"color: %1;"_s.arg(colour));
    m_refresh->setColors(Qt::transparent, QColor(colour));
}

void RecentConnection::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The lines and the stored id may arrive in either order: an id that comes later rebinds the
    // cards, and one that came earlier is already there when the cards are bound.
    getServerList();
    _getDefSelectLine();
    // The event's content is not used; the id is read from storage again, so it has to be stored
    // before the event is sent for the highlight to follow.
    m_lineSelect = GlobalConfig::eventBus().on<LineSelectEvent>(
        this, [this](const LineSelectEvent &) { _getDefSelectLine(); });
}

void RecentConnection::getServerList() {
    // Each fetch keeps its own number. If refresh is pressed while fetch 1 is open, m_fetch
    // becomes 2, and the reply to fetch 1 is dropped whether it succeeded or failed, without
    // emitting linesShown.
    const int fetch = ++m_fetch;
    HttpUtils::instance().get(u"/ssr-line/lines"_s, this, [this, fetch](const BaseResponse &res) {
        if (fetch != m_fetch)
            return;
        if (res.statusCode != 200) {
            // The cards of an earlier fetch are still lines of the service; an empty row would claim
            // there are none.
            AppCommon::showFailure(res);
            // Emitted after a failure too, so that whoever waits for the signal is not left
            // waiting.
            emit linesShown();
            return;
        }
        _showLines(res.dataList);
    });
}

void RecentConnection::_showLines(const QJsonArray &records) {
    DebugLog::write(u"res>>>>"_s + jsonText(records));
    // Every line gets a card, in the service's order; they are put in place in this one turn and only
    // those in view are made.
    m_lines = LineMap::listFromLines(records);
    // The list counts in int while the size is a qsizetype, so the count is capped instead of
    // wrapping to a negative number. m_lines is already replaced here, because the bind callback
    // reads it by index.
    m_cards->setCount(int(std::min<qsizetype>(m_lines.size(), std::numeric_limits<int>::max())));
    emit linesShown();
}

void RecentConnection::_getDefSelectLine() {
    AppCommon::getStorage(StoreKeys::kDefLineId, this, [this](std::optional<QString> id) {
        // Without a stored id the present highlight stays as it is.
        if (!id)
            return;
        m_highlightedId = *id;
        refresh();
    });
}

void RecentConnection::select(int index) {
    // A card's index is -1 until it is bound, and a newer fetch can bring fewer lines, so an index
    // outside the list is ignored.
    if (index < 0 || index >= m_lines.size())
        return;
    UserFeedback *feedback = UserFeedback::current();
    feedback->dismissLoading();
    if (m_connected || m_connecting) {
        feedback->showInfo(LineText::kSwitchRefusal);
        return;
    }
    // A copy, which stays valid even if m_lines is replaced before this method ends.
    const QJsonObject line = m_lines.at(index);
    const QString id = LineText::of(line.value(u"id"_s));
    if (id.isEmpty()) {
        // Without an id the connection could not ask for this line's configuration later.
        feedback->showError(u"线路信息不完整，无法选择"_s);
        return;
    }
    // The position is the one this log line has always reported: card k is 2k + 2.
    DebugLog::write(u"zzzz"_s + QString::number(2 * index + 2) + u':' + jsonText(line));
    // The highlight moves at once, without waiting for storage, and uses the same text form of the
    // id that the bind callback compares.
    m_highlightedId = id;
    refresh();
    const QString name = LineText::of(line.value(u"name"_s));
    // Address, id, name and region are passed on in full; the name is cut only for the message
    // below.
    saveLineSelection(LineText::of(line.value(u"ssrAddress"_s)), id, name,
                      LineText::of(line.value(u"region"_s)));
    feedback->showSuccess(u"已为您切换至【"_s + LineText::shown(name) + u"】线路"_s);
}

void RecentConnection::refresh() {
    // Runs the bind callback again for the cards that exist. It does not change their number,
    // which goes through setCount() in _showLines().
    m_cards->rebind();
}
