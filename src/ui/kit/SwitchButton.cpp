/*
 * Paints a check box as a text with a sliding switch, keeping the checked state in QCheckBox and
 * only the knob's place in m_position. The toggled signal, whether a user or code caused it,
 * reaches follow(), which slides the position to its new end, or sets it directly when hidden or
 * without a duration. paintEvent() derives both the knob's place and the track's colour from that
 * position.
 */
#include "ui/kit/SwitchButton.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Style.h"

#include <QPainter>

SwitchButton::SwitchButton(const QString &text, QWidget *parent) : QCheckBox(text, parent) {
    setFont(Fonts::text(Style::kSwitchRowFontSize));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_knob.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_knob, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toReal();
        update();
    });
    connect(this, &QCheckBox::toggled, this, &SwitchButton::follow);
}

QSize SwitchButton::sizeHint() const {
    const int textWidth = fontMetrics().horizontalAdvance(text());
    return {textWidth + Style::kSwitchGap + Style::kSwitchTrackWidth + 2, Style::kSwitchRowHeight};
}

// Leaves the text out, since paintEvent() shortens it with an ellipsis when the row is narrow.
QSize SwitchButton::minimumSizeHint() const {
    return {Style::kSwitchTrackWidth + 2, Style::kSwitchRowHeight};
}

// QCheckBox by itself accepts clicks where the style lays out its indicator and label, which need
// not reach the switch drawn at the right.
bool SwitchButton::hitButton(const QPoint &pos) const {
    return rect().contains(pos);
}

// A switch set while nobody sees it (the screen reads the settings before it is shown) is simply there.
void SwitchButton::showEvent(QShowEvent *event) {
    QCheckBox::showEvent(event);
    m_knob.stop();
    m_position = isChecked() ? 1 : 0;
}

void SwitchButton::follow(bool checked) {
    m_knob.stop();
    const int duration = Motion::duration(Style::kSwitchMs);
    if (!isVisible() || duration <= 0) {
        m_position = checked ? 1 : 0;
        update();
        return;
    }
    m_knob.setDuration(duration);
    // Starting from the drawn position lets a second toggle in mid-slide turn the knob round
    // without a jump.
    m_knob.setStartValue(m_position);
    m_knob.setEndValue(checked ? 1.0 : 0.0);
    m_knob.start();
}

QRectF SwitchButton::trackRect() const {
    const qreal x = width() - Style::kSwitchTrackWidth - 1;
    const qreal y = (height() - Style::kSwitchTrackHeight) / 2.0;
    return {x, y, qreal(Style::kSwitchTrackWidth), qreal(Style::kSwitchTrackHeight)};
}

void SwitchButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = trackRect();

    p.setFont(font());
    p.setPen(QColor::fromRgba(isEnabled() ? Style::kNearBlackColor : Style::kSwitchDisabledTextColor));
    const QRectF textArea(0, 0, track.left() - Style::kSwitchGap, height());
    p.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(text(), Qt::ElideRight, int(textArea.width())));

    // Set after the text is drawn, which has its own disabled colour, so it fades the track and
    // knob but not the text.
    if (!isEnabled())
        p.setOpacity(Style::kSwitchDisabledOpacity);
    const qreal on = m_position;
    const QColor off = QColor::fromRgba(Style::kSwitchOffColor);
    const QColor yellow = QColor::fromRgba(Style::kYellowColor);
    // Each channel is mixed linearly: halfway, red is (189 + 251) / 2 = 220.
    const QColor ground = QColor::fromRgbF(off.redF() + (yellow.redF() - off.redF()) * on,
                                           off.greenF() + (yellow.greenF() - off.greenF()) * on,
                                           off.blueF() + (yellow.blueF() - off.blueF()) * on);
    const qreal radius = track.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(track, radius, radius);

    // The knob is 26 - 2 * 3 = 20 wide and travels 46 - 6 - 20 = 20, so its left edge runs from 3
    // to 23 within the track, keeping the inset at both ends.
    const qreal knob = track.height() - 2 * Style::kSwitchKnobInset;
    const qreal travel = track.width() - 2 * Style::kSwitchKnobInset - knob;
    p.setBrush(QColor::fromRgba(Style::kSwitchKnobColor));
    p.drawEllipse(QRectF(track.left() + Style::kSwitchKnobInset + travel * on,
                         track.top() + Style::kSwitchKnobInset, knob, knob));

    if (hasFocus()) {
        p.setOpacity(1);
        p.setPen(QPen(QColor::fromRgba(Style::kAmberColor), Style::kIconButtonFocusRingWidth));
        p.setBrush(Qt::NoBrush);
        const qreal ring = Style::kIconButtonFocusRingWidth;
        p.drawRoundedRect(track.adjusted(-ring, -ring, ring, ring), radius + ring, radius + ring);
    }
}
