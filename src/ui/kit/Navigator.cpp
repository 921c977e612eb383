/*
 * Keeps the screens in a stack and shows the top one, either at once or by painting a growing
 * snapshot of it while the real widget stays hidden. Pushing, replacing and popping all end in
 * showTop(), which hides the other screens and emits topChanged(). A screen that leaves is taken
 * out of the stack and the guards before deleteLater(), so the destroyed handler set up in adopt()
 * mainly serves screens deleted from elsewhere. Named routes are built from a shared table of
 * factories, and back requests pass the top screen's guard before they reach pop().
 */
#include "ui/kit/Navigator.h"

#include "core/common/DebugLog.h"
#include "platform/system/ProcessMemory.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Style.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {
// The table is built on first use, so a registration made during static initialisation still finds
// it ready.
QHash<QString, Navigator::ScreenFactory> &routes() {
    static QHash<QString, Navigator::ScreenFactory> table;
    return table;
}
} // namespace

void Navigator::registerRoute(const QString &name, ScreenFactory factory) {
    routes().insert(name, std::move(factory));
}

QWidget *Navigator::buildRoute(const QString &name) {
    const auto it = routes().constFind(name);
    // An unknown name and a name registered with an empty factory both give null; calling an empty
    // std::function would throw.
    return it != routes().constEnd() && *it ? (*it)() : nullptr;
}

Navigator::Navigator(QWidget *parent) : QWidget(parent) {
    setObjectName(u"navigator"_s);
    setFocusPolicy(Qt::StrongFocus);
    m_transition.setStartValue(0.0);
    m_transition.setEndValue(1.0);
    connect(&m_transition, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&m_transition, &QVariantAnimation::finished, this, [this] {
        // The picture goes first because a null picture is what tells paintEvent() and the
        // destroyed handler that no transition is running. Stopping the animation early does not
        // emit finished(), so showTop() clears the picture itself.
        m_transitionPicture = QPixmap();
        ProcessMemory::returnFreedMemory(); // a window-sized picture, held only for the change
        if (QWidget *t = top())
            t->show();
        update();
    });
}

Navigator::~Navigator() {
    // The screens are deleted by ~QWidget after this object's members are gone; they must not call back.
    for (QObject *child : children())
        disconnect(child, nullptr, this, nullptr);
}

Navigator *Navigator::of(const QWidget *widget) {
    // The nearest ancestor wins, and the walk goes on from a dialog into its parent window. The
    // search through the window below serves widgets that sit beside the navigator instead of
    // inside it.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *n = qobject_cast<Navigator *>(const_cast<QWidget *>(w)))
            return n;
    }
    if (widget) {
        if (auto *n = widget->window()->findChild<Navigator *>())
            return n;
    }
    return nullptr;
}

QWidget *Navigator::top() const {
    // Entries are QPointers and turn null when a screen is deleted elsewhere, so the topmost live
    // one is the top.
    for (qsizetype i = m_stack.size() - 1; i >= 0; --i) {
        if (m_stack.at(i))
            return m_stack.at(i);
    }
    return nullptr;
}

QList<QWidget *> Navigator::screens() const {
    QList<QWidget *> out;
    for (const auto &s : m_stack) {
        if (s)
            out.append(s);
    }
    return out;
}

void Navigator::adopt(QWidget *screen) {
    screen->setParent(this);
    screen->setGeometry(rect());
    // The captured pointer serves only as a key and for comparison, since the screen is already
    // being destroyed. The picture test matters after a replacement with Scale: the old screens
    // die while the new top is still hidden, and calling showTop() then would cut the animation
    // short.
    connect(screen, &QObject::destroyed, this, [this, screen] {
        m_guards.remove(screen);
        m_stack.removeIf([screen](const QPointer<QWidget> &p) { return p.isNull() || p.data() == screen; });
        if (QWidget *t = top(); t && !t->isVisible() && m_transitionPicture.isNull())
            showTop(Transition::None);
    });
}

void Navigator::push(QWidget *screen, Transition transition) {
    if (!screen)
        return;
    adopt(screen);
    m_stack.append(screen);
    showTop(transition);
}

void Navigator::replace(QWidget *screen, Transition transition) {
    if (!screen)
        return;
    QWidget *old = top();
    if (old) {
        // The old screen leaves the stack before the push, so [A, B] replaced by C becomes [A, C].
        // deleteLater() lets a handler that is still running inside the old screen return first.
        m_stack.removeAll(old);
        m_guards.remove(old);
        old->hide();
        old->deleteLater();
    }
    push(screen, transition);
}

void Navigator::replaceAll(QWidget *screen, Transition transition) {
    if (!screen)
        return;
    // The list is copied before the stack is cleared, because it is then the only record of which
    // screens to delete.
    const auto old = screens();
    m_stack.clear();
    for (QWidget *w : old) {
        m_guards.remove(w);
        w->hide();
        w->deleteLater();
    }
    push(screen, transition);
}

void Navigator::pop() {
    if (screens().size() <= 1)
        return;
    QWidget *old = top();
    m_stack.removeAll(old);
    m_guards.remove(old);
    old->hide();
    old->deleteLater();
    showTop(Transition::None);
}

// A second home screen over the first would run a second connection controller; only showHome() builds one.
bool Navigator::refusesHome(const QString &route) {
    if (route != kHomeRoute)
        return false;
    DebugLog::write(u"首页不能再次打开："_s + route);
    return true;
}

QWidget *Navigator::buildLoggedRoute(const QString &route) {
    QWidget *screen = buildRoute(route);
    if (!screen)
        DebugLog::write(u"未注册的页面路由："_s + route);
    return screen;
}

bool Navigator::pushNamed(const QString &route) {
    if (refusesHome(route))
        return false;
    QWidget *screen = buildLoggedRoute(route);
    if (screen)
        push(screen);
    return screen != nullptr;
}

bool Navigator::popAndPushNamed(const QString &route) {
    if (refusesHome(route))
        return false;
    // The new screen is built before the old one is touched, so an unknown route leaves the stack
    // as it was.
    QWidget *screen = buildLoggedRoute(route);
    if (!screen)
        return false;
    replace(screen);
    return true;
}

bool Navigator::replaceAllNamed(const QString &route, Transition transition) {
    // The home route is not refused here, since showHome() goes through this method.
    QWidget *screen = buildLoggedRoute(route);
    if (!screen)
        return false;
    replaceAll(screen, transition);
    return true;
}

bool Navigator::showHome() {
    if (!replaceAllNamed(kHomeRoute, Transition::Scale))
        return false;
    // The guard can be set only after the replacement, when top() is the new home screen. Focus
    // then goes to the navigator so that its keyPressEvent() receives Escape and the Back key.
    setBackGuard(top(), [] { return false; });
    setFocus();
    return true;
}

void Navigator::setBackGuard(QWidget *screen, std::function<bool()> allowBack) {
    // Each screen has at most one guard, and a later call replaces the earlier one. The entry is
    // removed when the screen leaves the stack or is destroyed.
    m_guards.insert(screen, std::move(allowBack));
}

bool Navigator::requestBack() {
    QWidget *t = top();
    if (!t)
        return false;
    // The guard is copied out of the hash, so it may change the guards while it runs. It is asked
    // even when its screen is the only one.
    if (auto guard = m_guards.value(t); guard && !guard())
        return false;
    if (screens().size() <= 1)
        return false;
    pop();
    return true;
}

void Navigator::showTop(Transition transition) {
    QWidget *t = top();
    for (QWidget *w : screens()) {
        if (w != t)
            w->hide();
    }
    if (!t) {
        emit topChanged(nullptr);
        return;
    }
    t->setGeometry(rect());
    // A change made during a running transition ends that transition, and only the newest screen
    // is animated.
    m_transition.stop();
    m_transitionPicture = QPixmap();
    // With a time scale of 0 or no width yet there is nothing to animate, and the screen is shown
    // directly.
    if (transition == Transition::Scale && Motion::duration(Style::kRouteTransitionMs) > 0 && width() > 0) {
        t->ensurePolished();
        m_transitionPicture = t->grab(t->rect());
        // A visible child would paint over the navigator and cover the picture, so the screen
        // stays hidden until the animation finishes.
        t->hide();
        m_transition.setDuration(Motion::duration(Style::kRouteTransitionMs));
        m_transition.setEasingCurve(Style::kRouteTransitionCurve);
        m_transition.start();
    } else {
        t->show();
    }
    emit topChanged(t);
}

void Navigator::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Hidden screens are resized too, so they already fit when a pop reveals them.
    for (QWidget *w : screens())
        w->setGeometry(rect());
}

void Navigator::paintEvent(QPaintEvent *) {
    if (m_transitionPicture.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal v = m_transition.currentValue().toReal();
    // The scale runs linearly from the start scale to 1. A start scale of 0.8 at v = 0.5 would
    // give 0.9, so a window 1000 wide would show the picture 900 wide with 50 free on each side.
    const qreal scale = Style::kRouteTransitionStartScale + (1.0 - Style::kRouteTransitionStartScale) * v;
    const QSizeF scaled = QSizeF(this->size()) * scale;
    const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                        scaled.height());
    p.drawPixmap(target, m_transitionPicture, m_transitionPicture.rect());
}

bool Navigator::event(QEvent *event) {
    // The mouse back button and the Back key reach the navigator when a screen did not use them.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Back) {
            // Accepting the override makes Qt deliver Back as an ordinary key press instead of
            // trying it as a shortcut.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void Navigator::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back ||
        event->matches(QKeySequence::Back)) {
        // The event is accepted even when the request is refused, so it does not travel on to the
        // parent.
        requestBack();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Navigator::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::BackButton) {
        requestBack();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}
