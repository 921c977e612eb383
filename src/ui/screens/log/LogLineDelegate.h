#pragma once

#include <QCache>
#include <QFont>
#include <QPixmap>
#include <QStyledItemDelegate>

// Paints the log's rows as the styled delegate does, keeping each plain row's picture while it is in view.
// A new line moves every row of the list and the list view then repaints all of them; laying out and
// eliding each row's text again is what made a line a second cost the screen most of its time.
class LogLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `background` is what `view` shows under its rows.
    LogLineDelegate(const QColor &background, QWidget *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Picture {
        QPixmap pixmap;
        QSize size;
        QStyle::State state;
        QFont font;
        qint64 palette = 0;
    };

    const QPixmap *picture(const QStyleOptionViewItem &option, const QModelIndex &index, qreal ratio) const;

    QColor m_background;
    // By row text, the only thing the log model gives a row: a row keeps its picture when a new line moves
    // it up. The least recently painted go first.
    mutable QCache<QString, Picture> m_pictures;
};
