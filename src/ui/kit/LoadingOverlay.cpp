#include "LoadingOverlay.h"

#include "Fonts.h"
#include "Icons.h"
#include "Motion.h"
#include "Style.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

LoadingOverlay::LoadingOverlay(QWidget *host) : QWidget(host), m_host(host) {
    setObjectName(u"loadingOverlay"_s);
    setAccessibleDescription(u"状态提示"_s);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(host->rect());
    host->installEventFilter(this);
    hide();

    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });

    m_spin.setStartValue(0.0);
    m_spin.setEndValue(360.0);
    m_spin.setDuration(Style::kSpinnerTurnMs); // a spinner, not a wait: never scaled
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });

    m_toastTimer.setSingleShot(true);
    connect(&m_toastTimer, &QTimer::timeout, this, &LoadingOverlay::dismiss);
}

LoadingOverlay *LoadingOverlay::of(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *overlay = w->findChild<LoadingOverlay *>(QString(), Qt::FindDirectChildrenOnly))
            return overlay;
    }
    return nullptr;
}

void LoadingOverlay::showLoading(const QString &text) {
    if (!isLoading()) {
        QWidget *focus = QApplication::focusWidget();
        m_focusBefore = (focus && focus != this) ? focus : nullptr;
    }
    present(Kind::Loading, text);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_spin.start();
    setFocus(Qt::OtherFocusReason);
}

void LoadingOverlay::showToast(Kind kind, const QString &text) {
    const bool wasLoading = isLoading();
    present(kind, text);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_spin.stop();
    if (wasLoading && m_focusBefore)
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    m_toastTimer.start(Motion::duration(Style::kToastMs));
}

void LoadingOverlay::present(Kind kind, const QString &text) {
    const bool wasShown = m_kind != Kind::None;
    m_kind = kind;
    m_text = text;
    m_toastTimer.stop();
    setAccessibleName(text);
    setGeometry(m_host->rect());
    raise();
    show();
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
    const bool wasLoading = isLoading();
    m_kind = Kind::None;
    m_text.clear();
    m_toastTimer.stop();
    m_spin.stop();
    m_fade.stop();
    hide();
    if (wasLoading && m_focusBefore)
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    m_focusBefore = nullptr;
    emit changed();
}

bool LoadingOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_host && event->type() == QEvent::Resize)
        setGeometry(m_host->rect());
    if (watched == m_host && event->type() == QEvent::ChildAdded && isVisible())
        QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void LoadingOverlay::keyPressEvent(QKeyEvent *event) {
    if (isLoading())
        event->accept(); // swallowed while loading
    else
        QWidget::keyPressEvent(event);
}

bool LoadingOverlay::focusNextPrevChild(bool next) {
    if (isLoading())
        return true; // keep the focus here: nothing below may be reached while loading
    return QWidget::focusNextPrevChild(next);
}

QRectF LoadingOverlay::bubbleRect() const {
    const QFontMetrics fm(Fonts::text(Style::kBodyFontSize));
    const int maxTextWidth = width() - 4 * Style::kIndicatorPadding;
    const QRect textRect = fm.boundingRect(QRect(0, 0, qMax(maxTextWidth, 10), 10000),
                                           Qt::AlignCenter | Qt::TextWordWrap, m_text);
    const bool loading = isLoading();
    const int iconSize = loading ? Style::kIndicatorSpinnerSize : Style::kNoticeStripIconSize;
    const qreal w = qMax<qreal>(Style::kIndicatorMinWidth, textRect.width() + 2 * Style::kIndicatorPadding);
    const qreal h = iconSize + textRect.height() + 3 * Style::kIndicatorPadding * (loading ? 1.0 : 0.7);
    const qreal x = (width() - w) / 2;
    const qreal y = loading ? (height() - h) / 2 : height() - Style::kToastBottomMargin - h;
    return {x, y, w, h};
}

void LoadingOverlay::paintEvent(QPaintEvent *) {
    if (m_kind == Kind::None)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal opacity =
        m_fade.state() == QAbstractAnimation::Running ? m_fade.currentValue().toReal() : 1.0;
    p.setOpacity(opacity);
    if (isLoading())
        p.fillRect(rect(), QColor::fromRgba(Style::kOverlayMaskColor));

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
    const QRectF box = bubbleRect();
    QPainterPath path;
    path.addRoundedRect(box, Style::kIndicatorRadius, Style::kIndicatorRadius);
    p.fillPath(path, bubble);

    const bool loading = isLoading();
    const int iconSize = loading ? Style::kIndicatorSpinnerSize : Style::kNoticeStripIconSize;
    const qreal top = box.top() + Style::kIndicatorPadding * (loading ? 1.0 : 0.7);
    const QRectF iconRect(box.center().x() - iconSize / 2.0, top, iconSize, iconSize);
    if (loading) {
        QPen pen(Qt::white, 3.5);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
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
