/*
 * Turns a line name into a pixmap scaled for the screen, using two statics: the set of bundled
 * names and a cache of finished pixmaps. flag() checks the name, then the cache, then loads the
 * file, and falls back to placeholder() for an unknown name or an unreadable image. Both methods
 * fill the same cache, from which nothing is removed; unknown names share the placeholder's entry,
 * so they do not make it grow.
 */
#include "ui/screens/lines/FlagImages.h"

#include "ui/kit/Icons.h"
#include "ui/kit/Style.h"
#include "ui/screens/lines/LinesStyle.h"

#include <QDir>
#include <QHash>
#include <QPainter>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {
const QString kFlagDir = u":/assets/flags"_s;
const QString kFlagSuffix = u".png"_s;

// The base names of the bundled flag files, read once from the resources.
const QSet<QString> &bundledNames() {
    static const QSet<QString> names = [] {
        QSet<QString> set;
        const QStringList files = QDir(kFlagDir).entryList({u"*"_s + kFlagSuffix}, QDir::Files);
        for (const QString &file : files)
            set.insert(file.chopped(kFlagSuffix.size()));
        return set;
    }();
    return names;
}

// A 50 by 34 flag named "a" at ratio 2 gets the key "a|50x34@2", so a window on a screen of
// another ratio gets its own pixmap.
QString cacheKey(const QString &name, QSize size, qreal dpr) {
    return u"%1|%2x%3@%4"_s.arg(name).arg(size.width()).arg(size.height()).arg(dpr);
}

QHash<QString, QPixmap> &cache() {
    static QHash<QString, QPixmap> pixmaps;
    return pixmaps;
}
} // namespace

bool FlagImages::isBundled(const QString &lineName) {
    return bundledNames().contains(lineName);
}

QPixmap FlagImages::flag(const QString &lineName, QSize size, qreal devicePixelRatio) {
    if (!isBundled(lineName))
        return placeholder(size, devicePixelRatio);
    const QString key = cacheKey(lineName, size, devicePixelRatio);
    if (const auto it = cache().constFind(key); it != cache().constEnd())
        return *it;
    // The path is built from the bundled entry itself, so it cannot leave the flag folder.
    const QPixmap source(kFlagDir + u'/' + *bundledNames().constFind(lineName) + kFlagSuffix);
    if (source.isNull())
        return placeholder(size, devicePixelRatio);
    // Scaled in device pixels, then marked with the ratio: 50 by 34 at 2.0 becomes 100 by 68
    // pixels that still lay out as 50 by 34.
    QPixmap scaled = source.scaled(size * devicePixelRatio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(devicePixelRatio);
    cache().insert(key, scaled);
    return scaled;
}

QPixmap FlagImages::placeholder(QSize size, qreal devicePixelRatio) {
    // A file name cannot contain a slash, so this key never meets that of a bundled flag.
    const QString key = cacheKey(u"/placeholder"_s, size, devicePixelRatio);
    if (const auto it = cache().constFind(key); it != cache().constEnd())
        return *it;
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(Style::kPlaceholderColor));
    const QRectF area(QPointF(0, 0), QSizeF(size));
    p.drawRoundedRect(area, LinesStyle::kFlagPlaceholderRadius, LinesStyle::kFlagPlaceholderRadius);
    // For 50 by 34 the icon is 27.2 wide and starts at (11.4, 3.4), which centres it.
    const qreal icon = qMin(area.width(), area.height()) * 0.8;
    Icons::paint(p, QRectF(area.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)), u"flag"_s,
                 QColor::fromRgba(Style::kPlaceholderIconColor));
    p.end();
    cache().insert(key, pixmap);
    return pixmap;
}
