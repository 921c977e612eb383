/*
 * Draws the tray icon from the logo: in colour with a ringed dot when connected, otherwise in grey
 * at reduced opacity. `icon` gathers the pictures `image` draws for the configured sizes, and the
 * logo is loaded only once.
 */
#include "ui/screens/tray/TrayArt.h"

#include "ui/screens/tray/TrayStyle.h"

#include <QPainter>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace {
const QImage &logo() {
    static const QImage image = QImage(u":/assets/icon.png"_s).convertToFormat(QImage::Format_ARGB32);
    return image;
}

QImage greyed(const QImage &source) {
    // This format holds one QRgb per pixel with the colour not multiplied by alpha, so the grey
    // can be computed directly and the alpha carried over.
    QImage out = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int grey = qGray(row[x]);
            row[x] = qRgba(grey, grey, grey, qAlpha(row[x]));
        }
    }
    return out;
}
} // namespace

namespace TrayArt {

QImage image(TrayIcon::Look look, int side) {
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage scaled = logo().scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Centres a logo that is not square: one twice as wide as high scales to 32 by 16 at side 32
    // and starts at (0, 8).
    const QPointF corner((side - scaled.width()) / 2.0, (side - scaled.height()) / 2.0);
    if (look == TrayIcon::Look::Connected) {
        p.drawImage(corner, scaled);
        const qreal dot = side * TrayStyle::kDotShare;
        // At least one pixel, so the ring does not vanish at small sizes.
        const qreal ring = qMax<qreal>(1.0, side * TrayStyle::kDotRingShare);
        const QRectF outer(side - dot, side - dot, dot, dot);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(TrayStyle::kDotRingColor));
        p.drawEllipse(outer);
        p.setBrush(QColor::fromRgba(TrayStyle::kConnectedDotColor));
        p.drawEllipse(outer.adjusted(ring, ring, -ring, -ring));
    } else {
        p.setOpacity(TrayStyle::kDisconnectedOpacity);
        p.drawImage(corner, greyed(scaled));
    }
    return out;
}

QIcon icon(TrayIcon::Look look) {
    QIcon out;
    for (int side : TrayStyle::kIconSizes)
        out.addPixmap(QPixmap::fromImage(image(look, side)));
    return out;
}

} // namespace TrayArt
