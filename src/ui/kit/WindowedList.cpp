/*
 * Keeps widgets only for the indexes near the visible part of a scroll area and recycles them as
 * it moves. Scrolling, moving, resizing, a new header or a new count lead to updateItems(), which
 * takes the wanted range from rangeInView(), retires items outside it to m_spare and fills the
 * gaps from there or from the factory. itemRect(), length() and rangeInView() compute from the
 * same metrics and must stay in step. The list has to be inside the area before watch() is called,
 * because positions are mapped between the two.
 */
#include "ui/kit/WindowedList.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

WindowedList::WindowedList(const Metrics &metrics, Factory factory, Binder binder, QWidget *parent)
    : QWidget(parent), m_metrics(metrics), m_factory(std::move(factory)), m_binder(std::move(binder)) {
    setSizePolicy(metrics.orientation == Qt::Vertical
                      ? QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed)
                      : QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred));
    // However focus arrives at an item (Tab, a click, a screen reader), it is brought into view, which
    // also makes the items after it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // The signal is application-wide, so focus changes elsewhere and the loss of focus (null)
        // are dropped here.
        if (!now || !isAncestorOf(now))
            return;
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
            // Focus may land on a child inside an item, hence the ancestor test. The return also
            // matters: scrollTo() can change m_items, so the iterator must not be used afterwards.
            if (it.value() == now || it.value()->isAncestorOf(now)) {
                scrollTo(it.key());
                return;
            }
        }
    });
}

void WindowedList::watch(QScrollArea *area) {
    if (m_viewport)
        m_viewport->removeEventFilter(this);
    m_area = area;
    m_viewport = area ? area->viewport() : nullptr;
    if (!area)
        return;
    m_viewport->installEventFilter(this);
    // Otherwise the area would resize the list to its view and undo the length set by fitToArea().
    area->setWidgetResizable(false);
    QScrollBar *bar =
        m_metrics.orientation == Qt::Vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &WindowedList::updateItems);
    fitToArea();
}

void WindowedList::setHeader(QWidget *header) {
    m_header = header;
    header->setParent(this);
    header->show();
    fitToArea();
}

int WindowedList::headerLength() const {
    if (!m_header)
        return 0;
    return m_metrics.orientation == Qt::Vertical ? m_header->sizeHint().height()
                                                 : m_header->sizeHint().width();
}

// The list is as long as its items and as wide as the view across; the scroll area does not size it, so
// that its length is known the moment the count is.
void WindowedList::fitToArea() {
    if (m_area) {
        const QSize view = m_area->viewport()->size();
        if (m_metrics.orientation == Qt::Vertical)
            resize(view.width(), length());
        else
            resize(length(), view.height());
    }
    // Needed even after resize(): when the size stays the same, no resize event comes to do it.
    updateItems();
}

void WindowedList::setCount(int count) {
    m_count = std::max(count, 0);
    fitToArea();
    // Every index may now stand for another record: existing items take their new data.
    for (auto it = m_items.begin(); it != m_items.end();) {
        // updateItems() has already retired what is out of view, but it spares the focused item
        // even past the new end. Going from 50 to 10 with the focus on 30 leaves 30 in m_items
        // until this test.
        if (it.key() >= m_count) {
            it.value()->hide();
            m_spare.append(it.value());
            it = m_items.erase(it);
        } else {
            m_binder(it.value(), it.key());
            ++it;
        }
    }
    updateItems();
}

// Spare widgets are left out: updateItems() binds them when it takes them into use again.
void WindowedList::rebind() {
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        m_binder(it.value(), it.key());
}

QList<QWidget *> WindowedList::items() const {
    QList<int> indexes = m_items.keys();
    std::sort(indexes.begin(), indexes.end());
    QList<QWidget *> ordered;
    ordered.reserve(indexes.size());
    for (int index : indexes)
        ordered.append(m_items.value(index));
    return ordered;
}

int WindowedList::indexOf(const QWidget *item) const {
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (it.value() == item)
            return it.key();
    }
    return -1;
}

void WindowedList::scrollTo(int index) {
    if (index < 0 || index >= m_count)
        return;
    if (m_area) {
        const QRect r = itemRect(index);
        const QPoint inArea = mapTo(m_area->widget(), r.center());
        // The margins reach from the centre past both edges: an item 40 high with a gap of 8 gets
        // 20 + 8 = 28, so the whole item and its gap come into view.
        m_area->ensureVisible(inArea.x(), inArea.y(), r.width() / 2 + m_metrics.gap,
                              r.height() / 2 + m_metrics.gap);
    }
    updateItems();
}

QSize WindowedList::sizeHint() const {
    const int across = 2 * m_metrics.sideMargin;
    return m_metrics.orientation == Qt::Vertical ? QSize(across, length()) : QSize(length(), across);
}

QSize WindowedList::minimumSizeHint() const {
    return sizeHint();
}

bool WindowedList::eventFilter(QObject *watched, QEvent *event) {
    // The view is watched while the area tears itself down, when m_area no longer points at a whole
    // QScrollArea: compare with the view itself, and only for the one event that matters.
    if (event->type() == QEvent::Resize && m_viewport && watched == m_viewport)
        fitToArea();
    return QWidget::eventFilter(watched, event);
}

void WindowedList::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (m_header) {
        if (m_metrics.orientation == Qt::Vertical)
            m_header->setGeometry(0, 0, width(), headerLength());
        else
            m_header->setGeometry(0, 0, headerLength(), height());
    }
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        it.value()->setGeometry(itemRect(it.key()));
    updateItems();
}

// The scroll area scrolls by moving this widget, so a move changes what is in view.
void WindowedList::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    updateItems();
}

QRect WindowedList::itemRect(int index) const {
    // With a header of 50, leading 10, extent 40 and gap 8, item 3 starts at 50 + 10 + 3 * 48 =
    // 204.
    const int along = headerLength() + m_metrics.leading + index * (m_metrics.extent + m_metrics.gap);
    if (m_metrics.orientation == Qt::Vertical)
        return {m_metrics.sideMargin, along, std::max(width() - 2 * m_metrics.sideMargin, 0),
                m_metrics.extent};
    return {along, m_metrics.sideMargin, m_metrics.extent, std::max(height() - 2 * m_metrics.sideMargin, 0)};
}

int WindowedList::length() const {
    // One gap fewer than items: 5 of 40 with gap 8 take 200 + 32 = 232. The sum is 64-bit so that
    // a large count cannot overflow before the cap below.
    const qint64 items =
        qint64(m_count) * m_metrics.extent + qint64(std::max(m_count - 1, 0)) * m_metrics.gap;
    // A widget cannot be longer than this; items past it are not reachable by scrolling.
    return int(
        std::min<qint64>(headerLength() + m_metrics.leading + items + m_metrics.trailing, QWIDGETSIZE_MAX));
}

std::pair<int, int> WindowedList::rangeInView() const {
    // An empty range, first above last, so that the loop in updateItems() makes nothing.
    if (m_count == 0)
        return {0, -1};
    QRect view = rect();
    if (m_area)
        view = QRect(mapFrom(m_area->viewport(), QPoint(0, 0)), m_area->viewport()->size());
    const bool vertical = m_metrics.orientation == Qt::Vertical;
    const int start = vertical ? view.top() : view.left();
    const int end = vertical ? view.bottom() : view.right();
    const int stride = m_metrics.extent + m_metrics.gap;
    const int offset = headerLength() + m_metrics.leading;
    // Offset 60, stride 48, overscan 2 and a view from 500 to 799 give 440 / 48 = 9 less 2, so 7,
    // up to 739 / 48 = 15 plus 2, so 17, if the count allows. The stride is at least 1 to avoid
    // dividing by zero.
    const int first = std::max(0, (start - offset) / std::max(stride, 1) - m_metrics.overscan);
    const int last = std::min(m_count - 1, (end - offset) / std::max(stride, 1) + m_metrics.overscan);
    return {first, last};
}

int WindowedList::focusedIndex() const {
    const QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return -1;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (it.value() == focused || it.value()->isAncestorOf(focused))
            return it.key();
    }
    return -1;
}

void WindowedList::updateItems() {
    // Showing or hiding an item can move the focus, which leads back here through scrollTo() while
    // m_items is being walked; the nested call must do nothing.
    if (m_updating)
        return;
    m_updating = true;
    const auto [first, last] = rangeInView();
    const int keep = focusedIndex();

    bool changed = false;
    for (auto it = m_items.begin(); it != m_items.end();) {
        if ((it.key() < first || it.key() > last) && it.key() != keep) {
            it.value()->hide();
            m_spare.append(it.value());
            it = m_items.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    for (int index = first; index <= last; ++index) {
        if (m_items.contains(index))
            continue;
        // A spare may have shown any other index, so the binder has to overwrite everything that
        // depends on the record.
        QWidget *item = m_spare.isEmpty() ? m_factory(this) : m_spare.takeLast();
        m_binder(item, index);
        item->setGeometry(itemRect(index));
        item->show();
        m_items.insert(index, item);
        changed = true;
    }
    if (changed) {
        // Tab follows the index order, not the order in which the items happened to be made or reused.
        QWidget *previous = nullptr;
        for (QWidget *item : items()) {
            QWidget *target = item->focusProxy() ? item->focusProxy() : item;
            if (previous)
                QWidget::setTabOrder(previous, target);
            previous = target;
        }
    }
    m_updating = false;
}
