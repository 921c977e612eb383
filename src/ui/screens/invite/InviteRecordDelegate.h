#pragma once

#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>

class QListView;

// Draws an invitation record as a white card with its three lines: the user and the reward time on one line
// each, the remark wrapped (and centred when it fits on one line). Card heights are measured once per width.
class InviteRecordDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit InviteRecordDelegate(QListView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Forgets the measured heights, for new records.
    void clearCache() { m_heights.clear(); }

private:
    int cardWidth() const;
    int remarkHeight(const QString &remark, int textWidth) const;

    QPointer<QListView> m_view;
    QFont m_font;
    mutable int m_cachedWidth = -1;
    mutable QHash<int, int> m_heights;
};
