#include "ui/screens/log/LogLineDelegate.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>

#include <cmath>
#include <memory>

namespace {
// Rows painted as they are, without a picture: selection, hover and focus paint more than the text.
constexpr QStyle::State kMarked = QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus;
// Rows kept beyond those in view, for a view scrolled back and forth by a few rows.
constexpr int kSpareRows = 8;

bool onDevicePixels(const QRect &rect, qreal ratio) {
    const qreal x = rect.x() * ratio;
    const qreal y = rect.y() * ratio;
    return x == std::floor(x) && y == std::floor(y);
}
} // namespace

LogLineDelegate::LogLineDelegate(const QColor &background, QWidget *view)
    : QStyledItemDelegate(view), m_background(background) {
    view->installEventFilter(this);
}

bool LogLineDelegate::eventFilter(QObject *watched, QEvent *event) {
    // The styled delegate's own filter is for editors; the view's events are not for it.
    if (watched != parent())
        return QStyledItemDelegate::eventFilter(watched, event);
    // A log nobody sees holds no pictures; shown again, it makes them once more.
    if (event->type() == QEvent::Hide)
        m_pictures.clear();
    return false;
}

void LogLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // A row between device pixels would come out of a picture shifted or blurred; it is painted as it is.
    if ((option.state & kMarked) || option.rect.isEmpty() || !onDevicePixels(option.rect, ratio) ||
        !painter->transform().isIdentity()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    if (const QPixmap *pixmap = picture(option, index, ratio))
        painter->drawPixmap(option.rect.topLeft(), *pixmap);
    else
        QStyledItemDelegate::paint(painter, option, index);
}

const QPixmap *LogLineDelegate::picture(const QStyleOptionViewItem &option, const QModelIndex &index,
                                        qreal ratio) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    const qint64 palette = option.palette.cacheKey();
    if (const Picture *kept = m_pictures.object(text);
        kept && kept->size == option.rect.size() && kept->state == option.state &&
        kept->font == option.font && kept->palette == palette && kept->pixmap.devicePixelRatio() == ratio)
        return &kept->pixmap;
    auto made = std::make_unique<Picture>();
    made->pixmap = QPixmap((QSizeF(option.rect.size()) * ratio).toSize());
    if (made->pixmap.isNull())
        return nullptr;
    made->pixmap.setDevicePixelRatio(ratio);
    // Opaque like the view under it, so that the text is smoothed exactly as it is there.
    made->pixmap.fill(m_background);
    QPainter p(&made->pixmap);
    QStyleOptionViewItem at = option;
    at.rect.moveTo(0, 0);
    QStyledItemDelegate::paint(&p, at, index);
    p.end();
    made->size = option.rect.size();
    made->state = option.state;
    made->font = option.font;
    made->palette = palette;
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    const int inView = view ? view->viewport()->height() / option.rect.height() + 1 : 1;
    m_pictures.setMaxCost(inView + kSpareRows);
    const QPixmap *pixmap = &made->pixmap;
    // The newest entry of a cache that holds more than one stays in it.
    m_pictures.insert(text, made.release());
    return pixmap;
}
