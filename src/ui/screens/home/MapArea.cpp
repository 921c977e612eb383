#include "ui/screens/home/MapArea.h"

#include "core/common/DebugLog.h"
#include "ui/screens/home/HomeStyle.h"
#include "ui/screens/home/PowerButton.h"
#include "ui/screens/home/V2rayTypeSelectPage.h"

#include <QImageReader>
#include <QPaintEngine>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

MapArea::MapArea(MyHomePageState &state, QWidget *parent) : QWidget(parent) {
    setObjectName(u"mapArea"_s);
    // The picture is drawn at a third of its size: only its header is read here, and it is decoded at
    // the size it is shown, so the idle client does not hold two full-size copies of it.
    const QSize full = QImageReader(kMapPath).size();
    if (!full.isValid())
        DebugLog::write(u"图片加载失败："_s + kMapPath);
    m_mapSize = full.isValid() ? full / HomeStyle::kMapScaleDivisor : QSize();

    m_mode = new V2rayTypeSelectPage(this);
    m_power = new PowerButton(state, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch();
    column->addWidget(m_mode, 0, Qt::AlignHCenter);
    column->addSpacing(HomeStyle::kModeToPowerGap);
    column->addWidget(m_power, 0, Qt::AlignHCenter);
    const int controls = HomeStyle::kModeButtonHeight + HomeStyle::kModeToPowerGap + m_power->height();
    setFixedHeight(qMax(m_mapSize.height() + HomeStyle::kMapControlsOverhang, controls));
    setConnected(false);
}

void MapArea::setConnected(bool connected) {
    m_mode->setConnected(connected);
    m_power->setConnected(connected);
    m_connected = connected;
    m_tinted = QImage();
    update();
}

// The picture is a silhouette: only its shape counts, painted in the colour of the state.
QImage MapArea::tintedMap(qreal devicePixelRatio) const {
    QImageReader reader(kMapPath);
    reader.setScaledSize((QSizeF(m_mapSize) * devicePixelRatio).toSize());
    QImage map = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (map.isNull())
        return map;
    map.setDevicePixelRatio(devicePixelRatio);
    QPainter p(&map);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRectF(QPointF(0, 0), map.deviceIndependentSize()),
               QColor::fromRgba(m_connected ? HomeStyle::kMapTintConnected : Style::kDarkSurfaceColor));
    return map;
}

void MapArea::paintEvent(QPaintEvent *) {
    if (m_mapSize.isEmpty())
        return;
    QPainter p(this);
    // The ratio of what is painted on: the screen, or a picture taken of the widget at another ratio.
    const QPaintDevice *device = p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr;
    const qreal ratio = device ? device->devicePixelRatioF() : devicePixelRatioF();
    if (m_tinted.isNull() || m_tinted.devicePixelRatio() != ratio)
        m_tinted = tintedMap(ratio);
    if (m_tinted.isNull()) {
        // A picture whose header reads but whose data does not: said once, never decoded again.
        DebugLog::write(u"图片加载失败："_s + kMapPath);
        m_mapSize = QSize();
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect target((width() - m_mapSize.width()) / 2, 0, m_mapSize.width(), m_mapSize.height());
    p.drawImage(target, m_tinted);
}
