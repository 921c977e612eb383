/*
 * Shows one indicator at a time, either a spinner over a mask or a toast bubble, in a frameless
 * window laid over the host's window. Showing goes through present(), which stores kind and text,
 * places and shows the window and starts the fade; dismiss() undoes it, by call or by the toast
 * timer. m_kind is the state that the geometry, the painting and the return after a hidden window
 * all read. eventFilter() keeps the overlay attached, placed and on top, and while loading it also
 * swallows input from an application-wide filter.
 */
#include "ui/kit/LoadingOverlay.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Style.h"
#include "ui/kit/WindowPicture.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {
// Used for construction and again in attachToWindow(), because setParent() with flags replaces the
// old ones. WindowDoesNotAcceptFocus leaves the keyboard with the window below.
constexpr Qt::WindowFlags kWindowFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | Qt::WindowDoesNotAcceptFocus;

// Input that would act on a widget; releases pass, so that nothing pressed before the load stays down.
bool isAction(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}
} // namespace

// The host must not be null, as its window becomes the parent here. The picture is made before
// attachToWindow(), which hands it the window.
LoadingOverlay::LoadingOverlay(QWidget *host) : QWidget(host->window(), kWindowFlags), m_host(host) {
    setObjectName(u"loadingOverlay"_s);
    setAccessibleDescription(u"状态提示"_s);
    if (WindowPicture::inUse())
        m_picture = new WindowPicture(this);
    else
        setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    host->installEventFilter(this);
    connect(host, &QObject::destroyed, this, &QObject::deleteLater);
    attachToWindow();
    hide();

    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });

    m_spin.setStartValue(0.0);
    m_spin.setEndValue(360.0);
    m_spin.setDuration(Style::kSpinnerTurnMs); // a spinner, not a wait: never scaled
    // Loops without end, so showToast() and dismiss() have to stop it.
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });

    m_toastTimer.setSingleShot(true);
    connect(&m_toastTimer, &QTimer::timeout, this, &LoadingOverlay::dismiss);
}

LoadingOverlay::~LoadingOverlay() {
    setBlocking(false);
}

// Climbs from the widget through its parents, looking only at direct children on each level. For a
// button in a dialog it passes the button and the dialog and finds the overlay at the main window.
// Gives null for a null widget or when no level has an overlay.
LoadingOverlay *LoadingOverlay::of(const QWidget *widget) {
    // The overlay is a child of the host's window, which is also the parent of every dialog and sheet.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *overlay = w->findChild<LoadingOverlay *>(QString(), Qt::FindDirectChildrenOnly))
            return overlay;
    }
    return nullptr;
}

// present() has stopped the toast timer by now, so the timeout of a replaced toast can't take the
// spinner down. Calling this again while loading changes the text and lets the running spinner
// turn on without a jump.
void LoadingOverlay::showLoading(const QString &text) {
    present(Kind::Loading, text);
    setBlocking(true);
    m_spin.start();
}

// The timer starts after present(), which stops it; the other way round the toast would stay up.
// Each new toast thus gets its full time.
void LoadingOverlay::showToast(Kind kind, const QString &text) {
    present(kind, text);
    setBlocking(false);
    m_spin.stop();
    m_toastTimer.start(Motion::duration(Style::kToastMs));
}

void LoadingOverlay::present(Kind kind, const QString &text) {
    // Only an indicator that appears from nothing fades in. A toast that replaces the spinner, or
    // a new text, is drawn at full strength unless a fade is still running.
    const bool wasShown = m_kind != Kind::None;
    m_kind = kind;
    m_text = text;
    m_toastTimer.stop();
    setAccessibleName(text);
    // Needs the new kind and text in place, since a toast's window is sized from its measured
    // text.
    followWindow();
    // With the window hidden only the state is kept, and the window's next Show event brings the
    // indicator up.
    if (m_window && m_window->isVisible()) {
        show();
        raise(); // over any dialog or sheet opened since
    }
    if (!wasShown) {
        m_fade.stop();
        m_fade.setDuration(Motion::duration(Style::kIndicatorFadeMs));
        m_fade.start();
    }
    update();
    emit changed();
}

void LoadingOverlay::dismiss() {
    if (m_kind == Kind::None)
        return;
    m_kind = Kind::None;
    m_text.clear();
    setBlocking(false);
    m_toastTimer.stop();
    m_spin.stop();
    m_fade.stop();
    hide();
    // A hidden window keeps its window-sized backing store, and the indicator may not come back for hours:
    // the native window goes once nothing is shown, and show() makes a new one.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Tested again because this runs from the event loop: a new indicator may have been
            // shown since, and its window must stay.
            if (m_kind == Kind::None && isHidden() && testAttribute(Qt::WA_WState_Created))
                destroy();
        },
        Qt::QueuedConnection);
    emit changed();
}

// Runs at construction and whenever the host gets a new parent. Does nothing if the window is
// still the same one.
void LoadingOverlay::attachToWindow() {
    QWidget *window = m_host ? m_host->window() : nullptr;
    if (!window || window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_picture)
        m_picture->setWindow(window);
    if (parentWidget() != window)
        setParent(window, kWindowFlags); // hides the overlay; it comes back with the window's next Show
    window->installEventFilter(this);
    // Dialogs that exist already are watched from here; later ones are picked up by ChildAdded in
    // eventFilter().
    for (QWidget *child : window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() && child != this)
            child->installEventFilter(this);
    }
}

QRect LoadingOverlay::windowArea() const {
    return m_window ? QRect(m_window->mapToGlobal(QPoint(0, 0)), m_window->size()) : QRect();
}

// Sets global coordinates, as the overlay is a window. With the host's window at (100, 50) and a
// bubble at (300, 500) inside it, a toast's window goes to (400, 550).
void LoadingOverlay::followWindow() {
    const QRect area = windowArea();
    if (m_kind == Kind::None || isLoading())
        setGeometry(area);
    else
        setGeometry(bubbleRect(area.size()).toAlignedRect().translated(area.topLeft()));
}

// The comparison keeps installs and removals paired, and the qApp test covers an overlay destroyed
// after the application.
void LoadingOverlay::setBlocking(bool on) {
    if (on == m_blocking || !qApp)
        return;
    m_blocking = on;
    // An application-wide filter, because the dialogs and sheets of the window are windows of their own.
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

// Climbs from the receiver's window to the windows that own it, so a dialog opened from another
// dialog still counts. Receivers that are no widgets, such as the QWindow that gets native input
// first, give false; the event is tested again when it reaches a widget.
bool LoadingOverlay::isOfWindow(const QObject *receiver, const QEvent *event) const {
    if (event->type() == QEvent::Shortcut && receiver && !receiver->isWidgetType())
        receiver = receiver->parent(); // the shortcut's owner
    if (!m_window || !receiver || !receiver->isWidgetType())
        return false;
    for (const QWidget *w = static_cast<const QWidget *>(receiver)->window(); w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w == m_window)
            return true;
    }
    return false;
}

// Serves the host, its window, the dialogs and, while blocking, the whole application. An event of
// the window can then arrive twice, so the handling below must bear being repeated.
bool LoadingOverlay::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (m_blocking && isAction(type) && isOfWindow(watched, event)) {
        if (type == QEvent::ShortcutOverride)
            event->accept(); // taken as plain typing, so that no shortcut fires; the key press is dropped
        return true;
    }
    if (watched == m_host && type == QEvent::ParentChange) {
        attachToWindow();
    } else if (watched == m_window) {
        switch (type) {
        case QEvent::Move:
        case QEvent::Resize:
            followWindow();
            break;
        case QEvent::Show:
            if (m_kind != Kind::None) {
                followWindow();
                show();
                raise();
            }
            break;
        // m_kind stays, so that Show can restore the indicator; a toast's timer runs on meanwhile.
        case QEvent::Hide:
            hide();
            break;
        case QEvent::ChildAdded:
            if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child());
                child && child != this && child->isWindow())
                child->installEventFilter(this);
            break;
        default:
            break;
        }
    } else if (type == QEvent::Show && watched != this && m_kind != Kind::None && watched->isWidgetType() &&
               static_cast<QWidget *>(watched)->parentWidget() == m_window) {
        // A dialog or sheet opened while the overlay shows: stay above it once it is on screen.
        QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

// Gives the bubble in the window's coordinates. Text wraps at the width less four paddings and the
// bubble adds two, so one stays free on each side: with a padding of 20, a 400 wide window wraps
// at 320 and the bubble is at most 360, unless the minimum width is larger. The floor of 10 keeps
// the wrap width positive in a tiny or empty area.
QRectF LoadingOverlay::bubbleRect(const QSize &area) const {
    const QFontMetrics fm(Fonts::text(Style::kBodyFontSize));
    const int maxTextWidth = area.width() - 4 * Style::kIndicatorPadding;
    const QRect textRect = fm.boundingRect(QRect(0, 0, qMax(maxTextWidth, 10), 10000),
                                           Qt::AlignCenter | Qt::TextWordWrap, m_text);
    const bool loading = isLoading();
    const int iconSize = loading ? Style::kIndicatorSpinnerSize : Style::kNoticeStripIconSize;
    const qreal w = qMax<qreal>(Style::kIndicatorMinWidth, textRect.width() + 2 * Style::kIndicatorPadding);
    const qreal h = iconSize + textRect.height() + 3 * Style::kIndicatorPadding * (loading ? 1.0 : 0.7);
    const qreal x = (area.width() - w) / 2;
    const qreal y = loading ? (area.height() - h) / 2 : area.height() - Style::kToastBottomMargin - h;
    return {x, y, w, h};
}

void LoadingOverlay::paintEvent(QPaintEvent *) {
    if (m_kind == Kind::None)
        return;
    QPainter p(this);
    // Painted before the opacity is set, so the fade acts only on the mask and the bubble.
    if (m_picture)
        m_picture->paint(p);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal opacity =
        m_fade.state() == QAbstractAnimation::Running ? m_fade.currentValue().toReal() : 1.0;
    p.setOpacity(opacity);
    // Drawn in the window's coordinates: a toast's window holds only the bubble.
    const QRect area = windowArea();
    // Zero while loading. For a toast at (400, 550) over a window at (100, 50) it is (-300, -500),
    // which brings the bubble to the overlay's own corner.
    p.translate(area.topLeft() - mapToGlobal(QPoint(0, 0)));
    if (isLoading())
        p.fillRect(QRect(QPoint(0, 0), area.size()), QColor::fromRgba(Style::kOverlayMaskColor));

    QColor bubble = QColor::fromRgba(Style::kIndicatorColor);
    QString icon;
    switch (m_kind) {
    case Kind::Success:
        bubble = QColor::fromRgba(Style::kSuccessColor);
        icon = u"check_circle"_s;
        break;
    case Kind::Error:
        bubble = QColor::fromRgba(Style::kErrorColor);
        icon = u"error"_s;
        break;
    case Kind::Info:
        bubble = QColor::fromRgba(Style::kInfoColor);
        icon = u"info"_s;
        break;
    default:
        break;
    }
    const QRectF box = bubbleRect(area.size());
    QPainterPath path;
    path.addRoundedRect(box, Style::kIndicatorRadius, Style::kIndicatorRadius);
    p.fillPath(path, bubble);

    const bool loading = isLoading();
    const int iconSize = loading ? Style::kIndicatorSpinnerSize : Style::kNoticeStripIconSize;
    // The 1.0 and 0.7 must match bubbleRect(), or the text no longer fits the height measured for
    // it.
    const qreal top = box.top() + Style::kIndicatorPadding * (loading ? 1.0 : 0.7);
    const QRectF iconRect(box.center().x() - iconSize / 2.0, top, iconSize, iconSize);
    if (loading) {
        QPen pen(Qt::white, 3.5);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // drawArc() counts sixteenths of a degree, positive being counter-clockwise; the minus
        // turns the spinner clockwise. At 90 degrees the start is -1440, and the arc spans three
        // quarters of the circle.
        const int start = static_cast<int>(-m_spin.currentValue().toReal() * 16);
        p.drawArc(iconRect.adjusted(3, 3, -3, -3), start, 270 * 16);
    } else {
        Icons::paint(p, iconRect, icon, Qt::white);
    }
    p.setPen(Qt::white);
    p.setFont(Fonts::text(Style::kBodyFontSize));
    const QRectF textRect(box.left() + Style::kIndicatorPadding,
                          iconRect.bottom() + Style::kIndicatorPadding / 2.0,
                          box.width() - 2 * Style::kIndicatorPadding,
                          box.bottom() - iconRect.bottom() - Style::kIndicatorPadding);
    p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_text);
}
