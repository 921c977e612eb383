#include "ui/kit/Icons.h"

#include "core/common/DebugLog.h"
#include "ui/kit/Fonts.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {
constexpr char32_t kTelegramGlyph = 0xF2C6;

struct Glyph {
    char32_t codepoint = 0;
    bool brand = false;
};

const QHash<QString, char32_t> &materialCodepoints() {
    static const QHash<QString, char32_t> table = [] {
        Fonts::load();
        QHash<QString, char32_t> t;
        QFile file(u":/assets/fonts/MaterialIcons-codepoints.txt"_s);
        if (!file.open(QIODevice::ReadOnly))
            return t;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            const qsizetype space = line.indexOf(' ');
            if (space <= 0)
                continue;
            bool ok = false;
            const uint cp = line.mid(space + 1).toUInt(&ok, 16);
            if (ok)
                t.insert(QString::fromLatin1(line.left(space)), cp);
        }
        return t;
    }();
    return table;
}

Glyph glyphFor(const QString &name) {
    if (name == u"telegram"_s)
        return {kTelegramGlyph, true};
    return {materialCodepoints().value(name, 0), false};
}
} // namespace

bool Icons::exists(const QString &name) {
    return glyphFor(name).codepoint != 0;
}

void Icons::paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color) {
    const Glyph g = glyphFor(name);
    if (g.codepoint == 0) {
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
