/*
 * Draws icons as font glyphs: a name is resolved to a code point and a choice of font, and paint()
 * draws that character in the given colour. pixmap() and icon() go through paint(), so an unknown
 * name gives them an empty, transparent picture. Lookups are kept for the life of the program.
 */
#include "ui/kit/Icons.h"

#include "core/common/DebugLog.h"
#include "ui/kit/Fonts.h"

#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QResource>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {
constexpr char32_t kTelegramGlyph = 0xF2C6;

struct Glyph {
    char32_t codepoint = 0;
    bool brand = false;
};

// The names are looked up in the list as it lies in the program ("name hex" per line) and only the names
// the screens use are kept: a table of all two thousand would cost more than the icon font itself.
char32_t materialCodepoint(const QString &name) {
    static QHash<QString, char32_t> known;
    if (const auto it = known.constFind(name); it != known.cend())
        return *it;
    // Names are lower-case letters, digits and underscores; anything else could match across lines.
    static const QRegularExpression kName(u"^[a-z0-9_]+$"_s);
    if (!kName.match(name).hasMatch())
        return 0;
    // Makes the bundled assets reachable, which the resource opened next depends on.
    Fonts::load();
    const QResource resource(u":/assets/fonts/MaterialIcons-codepoints.txt"_s);
    QByteArray list;
    if (resource.compressionAlgorithm() == QResource::NoCompression)
        list = QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size());
    else
        list = resource.uncompressedData();
    // The space ends the name and the line break searched for below begins it, so "add" does not
    // match "add_box" and "box" does not match inside it.
    const QByteArray line = name.toLatin1() + ' ';
    const bool first = list.startsWith(line);
    qsizetype at = first ? 0 : list.indexOf('\n' + line);
    char32_t codepoint = 0;
    if (at >= 0) {
        // Skips to the hex digits: for "home" that is 5 bytes on the first line, and 6 elsewhere
        // because the match includes the line break.
        at += first ? line.size() : line.size() + 1;
        const qsizetype end = list.indexOf('\n', at);
        bool ok = false;
        // A length of -1 takes the rest of the list, for a last line without a line break.
        const uint value = list.mid(at, end < 0 ? -1 : end - at).trimmed().toUInt(&ok, 16);
        if (ok)
            codepoint = value;
    }
    // A name that was not found is kept too, as 0, so the list is not searched for it again.
    known.insert(name, codepoint);
    return codepoint;
}

Glyph glyphFor(const QString &name) {
    if (name == u"telegram"_s)
        return {kTelegramGlyph, true};
    return {materialCodepoint(name), false};
}
} // namespace

bool Icons::exists(const QString &name) {
    return glyphFor(name).codepoint != 0;
}

void Icons::paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color) {
    const Glyph g = glyphFor(name);
    if (g.codepoint == 0) {
        // Painting repeats often, so each unknown name is logged once.
        static QSet<QString> reported;
        if (!reported.contains(name)) {
            reported.insert(name);
            DebugLog::write(u"未知图标："_s + name);
        }
        return;
    }
    const int px = static_cast<int>(qMin(rect.width(), rect.height()));
    painter.save();
    painter.setFont(g.brand ? Fonts::brandIcons(px) : Fonts::materialIcons(px));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, QString::fromUcs4(&g.codepoint, 1));
    painter.restore();
}

QPixmap Icons::pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio) {
    // A size of 24 at a ratio of 1.5 makes 36 real pixels, while the painter below still works in
    // units of 24.
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    paint(p, QRectF(0, 0, size, size), name, color);
    return pm;
}

QIcon Icons::icon(const QString &name, int size, const QColor &color) {
    return QIcon(pixmap(name, size, color));
}
