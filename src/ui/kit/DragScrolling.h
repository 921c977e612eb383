#pragma once

#include <QObject>

// Lets every scroll area of the application be scrolled by dragging it with a finger, not only with the
// wheel or the scroll bar. Mouse presses stay clicks; text editors keep their usual drag-to-select.
class DragScrolling : public QObject {
    Q_OBJECT
public:
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
