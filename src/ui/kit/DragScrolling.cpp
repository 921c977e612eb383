#include "ui/kit/DragScrolling.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScroller>

void DragScrolling::install() {
    static DragScrolling *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new DragScrolling(qApp);
    qApp->installEventFilter(filter);
}

bool DragScrolling::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Polish) {
        QAbstractScrollArea *area = qobject_cast<QScrollArea *>(watched);
        if (!area)
            area = qobject_cast<QAbstractItemView *>(watched);
        if (area && !area->property("norvelDragScroll").toBool()) {
            area->setProperty("norvelDragScroll", true);
            // One scroll gesture per object (a second grab replaces the first): touch, as on a phone.
            // A mouse keeps its wheel, scroll bar and press-and-hold, and its presses stay clicks.
            QScroller::grabGesture(area->viewport(), QScroller::TouchGesture);
        }
    }
    return QObject::eventFilter(watched, event);
}
