#include "ui/screens/lines/ServerListPage.h"

#include "core/api/HttpUtils.h"
#include "core/common/AppCommon.h"
#include "core/common/EventBus.h"
#include "core/common/GlobalConfig.h"
#include "core/common/UserFeedback.h"
#include "core/lines/LineSelectEvent.h"
#include "core/lines/LineSelection.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/IconButton.h"
#include "ui/kit/MarqueeStrip.h"
#include "ui/kit/Navigator.h"
#include "ui/kit/PageTitleBar.h"
#include "ui/kit/Style.h"
#include "ui/kit/WindowedList.h"
#include "ui/screens/lines/LineText.h"
#include "ui/screens/lines/LinesStyle.h"
#include "ui/screens/lines/ServerListRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;

ServerListPage::ServerListPage(QWidget *parent) : QWidget(parent) {
    setObjectName(u"serverListPage"_s);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#serverListPage { background: %1; }"_s.arg(Style::css(Style::kPageGreyColor)));

    PageTitleBar::Look look(QColor::fromRgba(Style::kGrayColor), QColor::fromRgba(Style::kWhiteColor));
    look.titleFont = Fonts::text(Style::kTitleFontSize, QFont::Medium);
    look.centeredTitle = true;
    // As wide on the right as the back control, so that the title sits in the middle of the bar.
    look.margins = QMargins(0, 0, Style::kTitleBarHeight, 0);
    look.backHover = Qt::transparent;
    look.spacing = 0;
    look.backExtent = Style::kTitleBarHeight;
    auto *titleBar = new PageTitleBar(u"节点列表"_s, look, this);

    WindowedList::Metrics metrics;
    metrics.orientation = Qt::Vertical;
    metrics.extent = LinesStyle::kRowHeight;
    metrics.gap = LinesStyle::kRowGap;
    metrics.leading = LinesStyle::kPageMargin;
    // Room below the last row so that the refresh button never covers its "选择".
    metrics.trailing =
        LinesStyle::kPageMargin + LinesStyle::kRefreshButtonSize + LinesStyle::kRefreshButtonMargin;
    metrics.sideMargin = LinesStyle::kPageMargin;
    metrics.overscan = LinesStyle::kOverscanItems;
    m_rows = new WindowedList(
        metrics,
        [this](QWidget *host) {
            auto *row = new ServerListRow(host);
            connect(row, &ServerListRow::selectClicked, this, &ServerListPage::select);
            return row;
        },
        [this](QWidget *item, int index) {
            static_cast<ServerListRow *>(item)->setLine(m_lines.at(index), index);
        },
        this);
    m_rows->setObjectName(u"serverRows"_s);
    m_rows->setAttribute(Qt::WA_StyledBackground);
    m_rows->setStyleSheet(u"#serverRows { background: %1; }"_s.arg(Style::css(Style::kPageGreyColor)));
    // The notice strip and the rows scroll together; the title bar stays.
    m_rows->setHeader(new MarqueeStrip(
        u"线路延迟情况仅提供参考，与实际使用体验无关，不同地区和不同宽带在使用也会有不同的效果！"_s));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"serverListScroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_rows);
    // Below a short list the view shows the page's grey, not the window's.
    m_scroll->setStyleSheet(u"#serverListScroll, #qt_scrollarea_viewport { background: %1; }"_s.arg(
        Style::css(Style::kPageGreyColor)));
    m_rows->watch(m_scroll);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(titleBar);
    page->addWidget(m_scroll, 1);

    m_refresh =
        new IconButton(u"refresh"_s, u"刷新"_s, LinesStyle::kRefreshIconSize, this, IconButton::Shape::Round);
    m_refresh->setObjectName(u"refreshButton"_s);
    m_refresh->setColors(QColor::fromRgba(Style::kGrayColor), QColor::fromRgba(Style::kWhiteColor));
    m_refresh->setFixedSize(LinesStyle::kRefreshButtonSize, LinesStyle::kRefreshButtonSize);
    connect(m_refresh, &Pressable::pressed, this, &ServerListPage::_getLines);
    placeRefreshButton();
}

void ServerListPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    _getLines();
}

void ServerListPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeRefreshButton();
}

void ServerListPage::placeRefreshButton() {
    m_refresh->move(width() - m_refresh->width() - LinesStyle::kRefreshButtonMargin,
                    height() - m_refresh->height() - LinesStyle::kRefreshButtonMargin);
    m_refresh->raise();
}

void ServerListPage::_getLines() {
    UserFeedback::current()->showLoading(u"线路信息查询中..."_s);
    m_lines.clear();
    m_rows->setCount(0);
    const int fetch = ++m_fetch;
    HttpUtils::instance().get(u"/ssr-line/lines"_s, this, [this, fetch](const BaseResponse &res) {
        if (fetch != m_fetch)
            return;
        // An empty page after a failure would claim that there are no lines.
        if (res.statusCode != 200)
            AppCommon::showFailure(res);
        _showLines(res.dataList);
    });
}

void ServerListPage::_showLines(const QJsonArray &records) {
    // Decoding stops at the first record that does not decode; the rows before it stay. All rows of the
    // reply are put in place in this one turn, and only those in view are made.
    m_lines = ServerEntity::listFromLines(records);
    m_rows->setCount(int(std::min<qsizetype>(m_lines.size(), std::numeric_limits<int>::max())));
    emit linesShown();
}

void ServerListPage::select(int index) {
    if (index < 0 || index >= m_lines.size() || !isVisible())
        return;
    if (m_connected || m_connecting) {
        UserFeedback::current()->showInfo(LineText::kSwitchRefusal);
        return;
    }
    const ServerEntity line = m_lines.at(index);
    saveLineSelection(line.host, QString::number(line.id), line.name, line.cipher);
    GlobalConfig::eventBus().fire(LineSelectEvent{});
    // Hidden at once by the navigator, so a second click before it is deleted selects nothing.
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop();
    UserFeedback::current()->showSuccess(u"已为您切换至【"_s + LineText::shown(line.name) + u"】加速节点"_s);
}
