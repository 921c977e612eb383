/*
 * Covers a window with a window-modal dialog that fades in a backdrop and carries a panel for
 * subclasses to fill. openLayer() runs the progress from 0 to 1 and done() runs it back to 0
 * before the dialog really closes. Every step goes through setProgress(), which has layoutPanel()
 * place the panel and repaints the backdrop.
 */
#include "ui/kit/ModalLayer.h"

#include "ui/kit/Motion.h"
#include "ui/kit/Style.h"
#include "ui/kit/WindowPicture.h"

#include <QEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

using namespace Qt::StringLiterals;

std::optional<int> ModalLayer::s_preset;
ModalLayer::ModalLayer(QWidget *over)
    : QDialog(over ? over->window() : nullptr, Qt::FramelessWindowHint | Qt::Dialog),
      openMs(Style::kModalFadeMs), m_over(over), m_hadOver(over != nullptr),
      m_window(over ? over->window() : nullptr) {
    // Either the layer paints a picture of the window under its backdrop, or it is translucent and
    // the window itself shows through.
    if (WindowPicture::inUse()) {
        m_picture = new WindowPicture(this);
        m_picture->setWindow(m_window);
    } else {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    m_panel = new QFrame(this);
    m_panel->setObjectName(u"modalPanel"_s);
    m_panel->setAttribute(Qt::WA_StyledBackground);
    if (m_window)
        m_window->installEventFilter(this);
    // The layer belongs to the window, so that it covers all of it; it must still not outlive its screen.
    if (over && over != m_window)
        connect(over, &QObject::destroyed, this, [this] { reject(); });
    connect(&m_anim, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setProgress(v.toReal()); });
}

void ModalLayer::presetNextAnswer(int answer) {
    s_preset = answer;
}

void ModalLayer::openLayer() {
    followWindow();
    layoutPanel(0);
    if (m_picture)
        m_picture->stackOnTop();
    open();
    m_anim.setDuration(Motion::duration(openMs));
    m_anim.setEasingCurve(Style::kSheetCurve);
    m_anim.setStartValue(0.0);
    m_anim.setEndValue(1.0);
    m_anim.start();
    if (s_preset) {
        const int value = *s_preset;
        // Cleared before the answer is given, so a layer opened in response does not take it as
        // well. The zero timer lets the code that opened the layer finish first.
        s_preset.reset();
        QTimer::singleShot(0, this, [this, value] { answer(value); });
    }
}

void ModalLayer::answer(int value) {
    done(value);
}

// The first result wins; a second call would otherwise connect the closing step twice. Closing
// starts from the current progress, so a layer closed at 0.4 fades from 0.4 instead of jumping to
// 1.
void ModalLayer::done(int result) {
    if (m_closing)
        return;
    m_closing = true;
    m_result = result;
    m_anim.stop();
    m_anim.setDuration(Motion::duration(openMs));
    m_anim.setStartValue(m_progress);
    m_anim.setEndValue(0.0);
    // Connected only now, so the end of the opening animation closes nothing, and before start(),
    // since an animation of zero length can finish inside it.
    connect(&m_anim, &QVariantAnimation::finished, this, [this] {
        if (m_picture)
            m_picture->leaveStack();
        QDialog::done(m_result);
    });
    m_anim.start();
}

void ModalLayer::followWindow() {
    if (!m_window)
        return;
    // The layer is a top-level window, so it needs the window's origin in global coordinates.
    setGeometry(QRect(m_window->mapToGlobal(QPoint(0, 0)), m_window->size()));
}

void ModalLayer::setProgress(qreal value) {
    m_progress = value;
    layoutPanel(value);
    update();
}

bool ModalLayer::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        followWindow();
    return QDialog::eventFilter(watched, event);
}

void ModalLayer::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    layoutPanel(m_progress);
}

void ModalLayer::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (m_picture)
        m_picture->paint(p);
    QColor backdrop = QColor::fromRgba(Style::kBackdropColor);
    // The progress scales the colour's own alpha: 0.5 at progress 0.5 gives 0.25.
    backdrop.setAlphaF(backdrop.alphaF() * m_progress);
    p.fillRect(rect(), backdrop);
}

void ModalLayer::mousePressEvent(QMouseEvent *event) {
    if (!m_panel->geometry().contains(event->position().toPoint()) && dismissOnBackdrop)
        reject();
}
