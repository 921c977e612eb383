/*
 * Draws a round-cornered power button and forwards each press to the connection state. A press
 * starts a ripple at once, but the colours wait until setConnected() is called from outside, so a
 * failed connect never shows as connected. Painting reads the connected flag, the focus and the
 * progress of the ripple.
 */
#include "ui/screens/home/PowerButton.h"

#include "connection/MyHomePageState.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Motion.h"
#include "ui/screens/home/HomeStyle.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {
// Padding and ring count twice, once for each side.
constexpr int kFace = HomeStyle::kPowerIconSize + 2 * HomeStyle::kPowerIconPadding;
constexpr int kSide = kFace + 2 * HomeStyle::kPowerRingWidth;
} // namespace

PowerButton::PowerButton(MyHomePageState &state, QWidget *parent) : Pressable(parent), m_state(state) {
    setObjectName(u"powerButton"_s);
    setAccessibleName(u"加速开关"_s);
    setFixedSize(kSide, kSide);
    m_ripple.setStartValue(0.0);
    m_ripple.setEndValue(1.0);
    connect(&m_ripple, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&m_ripple, &QVariantAnimation::finished, this, [this] { update(); });
    connect(this, &Pressable::pressed, this, [this] {
        // Stopped first, because starting an animation that is already running does nothing; a
        // quick second press thus begins again at the centre.
        m_ripple.stop();
        m_ripple.setDuration(Motion::duration(HomeStyle::kPowerRippleMs));
        // The duration is asked for at each press, and zero means no ripple at all.
        if (m_ripple.duration() > 0)
            m_ripple.start();
        m_state.pressBtn();
    });
    setConnected(false);
}

void PowerButton::setConnected(bool connected) {
    m_connected = connected;
    setAccessibleDescription(connected ? u"已连接"_s : u"未连接"_s);
    update();
}

void PowerButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = rect();
    const QRectF face = outer.adjusted(HomeStyle::kPowerRingWidth, HomeStyle::kPowerRingWidth,
                                       -HomeStyle::kPowerRingWidth, -HomeStyle::kPowerRingWidth);
    QPainterPath ring;
    ring.addRoundedRect(outer, HomeStyle::kPowerRingRadius, HomeStyle::kPowerRingRadius);
    p.fillPath(ring, QColor::fromRgba(m_connected ? HomeStyle::kPowerRingConnected
                                                  : HomeStyle::kPowerRingDisconnected));
    QPainterPath facePath;
    facePath.addRoundedRect(face, HomeStyle::kPowerFaceRadius, HomeStyle::kPowerFaceRadius);
    p.fillPath(facePath, QColor::fromRgba(m_connected ? Style::kGrayColor : Style::kGrey500Color));

    // The touch ripple spreads from the centre and fades.
    if (m_ripple.state() == QAbstractAnimation::Running) {
        const qreal v = m_ripple.currentValue().toReal();
        QColor ripple = QColor::fromRgba(Style::kYellowColor);
        // Halfway, at v = 0.5, the alpha is 0.25 and the radius 0.375 of the face width. At the
        // end the alpha is 0 and the radius 0.75, enough to pass the corners, so the clip keeps
        // the circle inside the face.
        ripple.setAlphaF(0.5 * (1.0 - v));
        const qreal r = face.width() * 0.75 * v;
        p.save();
        p.setClipPath(facePath);
        p.setBrush(ripple);
        p.setPen(Qt::NoPen);
        p.drawEllipse(face.center(), r, r);
        p.restore();
    }
    if (hasFocus()) {
        // The inset of 1 is half the pen width, which keeps the whole stroke inside the widget.
        p.setPen(QPen(QColor::fromRgba(Style::kYellowColor), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(outer.adjusted(1, 1, -1, -1), HomeStyle::kPowerRingRadius,
                          HomeStyle::kPowerRingRadius);
    }
    const QRectF icon(face.center().x() - HomeStyle::kPowerIconSize / 2.0,
                      face.center().y() - HomeStyle::kPowerIconSize / 2.0, HomeStyle::kPowerIconSize,
                      HomeStyle::kPowerIconSize);
    Icons::paint(p, icon, u"power_settings_new"_s, Qt::white);
}
