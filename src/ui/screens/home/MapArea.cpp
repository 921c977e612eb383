#include "MapArea.h"

#include "HomeStyle.h"
#include "PowerButton.h"
#include "V2rayTypeSelectPage.h"
#include "common/DebugLog.h"

#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

MapArea::MapArea(MyHomePageState &state, QWidget *parent) : QWidget(parent), m_map(kMapPath) {
    setObjectName(u"mapArea"_s);
    if (m_map.isNull())
        DebugLog::write(u"图片加载失败："_s + kMapPath);
    m_map = m_map.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_mapSize = m_map.size() / HomeStyle::kMapScaleDivisor;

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
    // The picture is a silhouette: only its shape counts, painted in the colour of the state.
    m_tinted = m_map;
    if (!m_tinted.isNull()) {
        QPainter p(&m_tinted);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(m_tinted.rect(),
                   QColor::fromRgba(connected ? HomeStyle::kMapTintConnected : Style::kDarkSurfaceColor));
    }
    update();
}

void MapArea::paintEvent(QPaintEvent *) {
    if (m_tinted.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect target((width() - m_mapSize.width()) / 2, 0, m_mapSize.width(), m_mapSize.height());
    p.drawImage(target, m_tinted);
}
