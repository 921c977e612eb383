/*
 * Encodes a text as a QR symbol and paints it with rounded outer corners. setText() does the
 * encoding once and stores the modules as rows of booleans, and paintEvent() only reads them,
 * turning the dark ones into a single path. If the encoding fails, the matrix stays empty and the
 * version 0, and just the white ground is painted.
 */
#include "ui/kit/QrCodeView.h"

#include "core/common/DebugLog.h"
#include "ui/kit/Style.h"

#include <QPainter>
#include <QPainterPath>

#include <qrcodegen.hpp>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {
// A symbol of version v has 4v + 17 modules on a side, so these limits give 29 to 177. The minimum
// keeps short texts from producing a smaller symbol.
constexpr int kMinVersion = 3;
constexpr int kMaxVersion = 40;
constexpr qreal kCornerShare = 0.5; // corner radius as a share of the module size
} // namespace

QrCodeView::QrCodeView(const QString &text, QWidget *parent) : QWidget(parent) {
    setObjectName(u"qrCodeView"_s);
    setFixedSize(Style::kQrCodeSize, Style::kQrCodeSize);
    setText(text);
}

QSize QrCodeView::sizeHint() const {
    return {Style::kQrCodeSize, Style::kQrCodeSize};
}

void QrCodeView::setText(const QString &text) {
    m_text = text;
    // The old symbol is cleared before the encoding, so a text that is too long does not leave the
    // previous code on view.
    m_modules.clear();
    m_version = 0;
    setAccessibleName(text);
    const QByteArray utf8 = text.toUtf8();
    const std::vector<std::uint8_t> bytes(utf8.begin(), utf8.end());
    try {
        using qrcodegen::QrCode;
        using qrcodegen::QrSegment;
        // The text goes in as UTF-8 bytes. -1 lets the library choose the mask, and false keeps
        // the error correction at MEDIUM even where a higher level would fit.
        const QrCode qr = QrCode::encodeSegments({QrSegment::makeBytes(bytes)}, QrCode::Ecc::MEDIUM,
                                                 kMinVersion, kMaxVersion, -1, false);
        m_version = qr.getVersion();
        const int n = qr.getSize();
        m_modules.resize(n);
        for (int y = 0; y < n; ++y) {
            m_modules[y].resize(n);
            for (int x = 0; x < n; ++x)
                m_modules[y][x] = qr.getModule(x, y);
        }
    } catch (const std::exception &) {
        // qrcodegen throws only for data longer than the largest symbol holds
        DebugLog::write(u"二维码内容过长，无法生成：%1 字节"_s.arg(utf8.size()));
    }
    update();
}

bool QrCodeView::dark(int x, int y) const {
    const int n = static_cast<int>(m_modules.size());
    // Positions outside the symbol count as light, so modules on its border can be rounded without
    // a special case.
    return x >= 0 && y >= 0 && x < n && y < n && m_modules.at(y).at(x);
}

void QrCodeView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    const int n = static_cast<int>(m_modules.size());
    if (n == 0)
        return;
    // The margin is taken off both sides before the division. A widget of 300 with a margin of 20
    // would leave 260, or about 8.97 for each of 29 modules; the size is not rounded to whole
    // pixels.
    const qreal side = qMin(width(), height()) - 2.0 * Style::kQrCodeMargin;
    const qreal m = side / n;
    const QPointF origin((width() - side) / 2, (height() - side) / 2);
    // At a share of 0.5 the radius is half a module, so a module with no dark neighbours becomes a
    // full circle.
    const qreal r = m * kCornerShare;

    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            if (!m_modules.at(y).at(x))
                continue;
            // A corner is rounded only where the module has no dark neighbour on either side of it, so that
            // joined modules stay joined and only the outer edges of each shape are rounded.
            const bool up = dark(x, y - 1), down = dark(x, y + 1), left = dark(x - 1, y),
                       right = dark(x + 1, y);
            const qreal l = origin.x() + x * m, t = origin.y() + y * m, rr = l + m, b = t + m;
            QPainterPath cell;
            // A module whose only dark neighbour is on the right gets tl and bl rounded and tr and
            // br square, so it reads as the left end of a bar. Diagonal neighbours are not
            // considered.
            const qreal tl = (!up && !left) ? r : 0, tr = (!up && !right) ? r : 0;
            const qreal br = (!down && !right) ? r : 0, bl = (!down && !left) ? r : 0;
            // The outline runs clockwise from the top left. Qt measures arc angles anticlockwise
            // from three o'clock, so each corner sweeps by -90; a square corner has radius 0 and
            // needs no arc.
            cell.moveTo(l + tl, t);
            cell.lineTo(rr - tr, t);
            if (tr > 0)
                cell.arcTo(rr - 2 * tr, t, 2 * tr, 2 * tr, 90, -90);
            cell.lineTo(rr, b - br);
            if (br > 0)
                cell.arcTo(rr - 2 * br, b - 2 * br, 2 * br, 2 * br, 0, -90);
            cell.lineTo(l + bl, b);
            if (bl > 0)
                cell.arcTo(l, b - 2 * bl, 2 * bl, 2 * bl, 270, -90);
            cell.lineTo(l, t + tl);
            if (tl > 0)
                cell.arcTo(l, t, 2 * tl, 2 * tl, 180, -90);
            cell.closeSubpath();
            path.addPath(cell);
        }
    }
    // Slightly grown cells so that joined modules show no hairline seam after antialiasing.
    p.setPen(QPen(Qt::black, 0.6));
    p.setBrush(Qt::black);
    p.drawPath(path);
}
