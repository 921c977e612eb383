/*
 * Turns mouse clicks, key presses and the accessible press action into the same pressed() signal.
 * The first control constructed also installs the accessibility factory, which makes every
 * Pressable appear as a button to assistive tools.
 */
#include "ui/kit/Pressable.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
class PressableAccessible : public QAccessibleWidget {
public:
    explicit PressableAccessible(Pressable *w) : QAccessibleWidget(w, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override {
        if (name == pressAction())
            static_cast<Pressable *>(widget())->press();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *pressableFactory(const QString &className, QObject *object) {
    // Qt offers this factory objects of other classes too. The cast also accepts subclasses, and
    // null leaves the object to another factory.
    if (className == QLatin1String("Pressable") || qobject_cast<Pressable *>(object)) {
        if (auto *p = qobject_cast<Pressable *>(object))
            return new PressableAccessible(p);
    }
    return nullptr;
}
} // namespace

Pressable::Pressable(QWidget *parent) : QWidget(parent) {
    // The static initialiser runs once per process, so the factory is not installed again for each
    // control.
    static const bool installed = [] {
        QAccessible::installFactory(pressableFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void Pressable::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        // An ignored press goes on to the parent, which is how the mouse back button can reach
        // Navigator.
        event->ignore();
        return;
    }
    m_down = true;
}

void Pressable::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Both halves must happen here: dragging out before release cancels the click, and a release
    // without a press does nothing.
    const bool inside = rect().contains(event->position().toPoint());
    if (m_down && inside)
        emit pressed();
    m_down = false;
}

void Pressable::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit pressed();
        return;
    }
    QWidget::keyPressEvent(event);
}
