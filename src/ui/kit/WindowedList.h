#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;

// A list of equal items laid out in one direction, of which only those in view of a scroll area, plus a
// few on either side, exist as widgets. Items that leave the view are reused for the ones that come in, so
// a list of thousands costs what its view costs. The focused item is kept, and the items that exist are
// in index order for Tab, so the keyboard walks the whole list: each Tab brings the next item into view,
// which makes the one after it.
class WindowedList : public QWidget {
    Q_OBJECT
public:
    struct Metrics {
        Qt::Orientation orientation = Qt::Vertical;
        int extent = 0;     // an item's size along the list
        int gap = 0;        // between items
        int leading = 0;    // before the first item
        int trailing = 0;   // after the last item
        int sideMargin = 0; // on both sides across the list
        int overscan = 0;   // items made beyond each end of the view
    };
    using Factory = std::function<QWidget *(QWidget *parent)>;
    using Binder = std::function<void(QWidget *item, int index)>;

    WindowedList(const Metrics &metrics, Factory factory, Binder binder, QWidget *parent = nullptr);

    // The scroll area whose view decides which items exist. The list is the area's widget (setWidget()
    // first) and sizes itself: as long as its items, as wide as the view across.
    void watch(QScrollArea *area);
    // A widget above (or before) the first item that scrolls with the list; the list owns it.
    void setHeader(QWidget *header);

    // The items that exist are bound again: the data behind every index may have changed.
    void setCount(int count);
    int count() const { return m_count; }
    // Binds the existing items again, for a change of look.
    void rebind();

    // The item of `index` if it exists now.
    QWidget *itemAt(int index) const { return m_items.value(index); }
    // The existing items in index order.
    QList<QWidget *> items() const;
    int indexOf(const QWidget *item) const;
    // Scrolls the watched area so that the item of `index` is in view, and makes it.
    void scrollTo(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void updateItems();
    void fitToArea();
    int headerLength() const;
    QRect itemRect(int index) const;
    int length() const;
    std::pair<int, int> rangeInView() const;
    int focusedIndex() const;

    Metrics m_metrics;
    Factory m_factory;
    Binder m_binder;
    QPointer<QScrollArea> m_area;
    QPointer<QWidget> m_viewport;
    QPointer<QWidget> m_header;
    int m_count = 0;
    QHash<int, QWidget *> m_items;
    QList<QWidget *> m_spare;
    bool m_updating = false;
};
