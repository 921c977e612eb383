#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The flag of a line, looked up by the line's name among the flags bundled with the client. The name
// comes from the service, so it is only ever compared with the bundled names and never becomes part of a
// path: any other name ("", "../x", "a/b", a name of another case) gets the placeholder flag.
class FlagImages {
public:
    FlagImages() = delete;

    static bool isBundled(const QString &lineName);
    // Scaled to `size` (logical pixels) at `devicePixelRatio`; cached.
    static QPixmap flag(const QString &lineName, QSize size, qreal devicePixelRatio = 2.0);
    static QPixmap placeholder(QSize size, qreal devicePixelRatio = 2.0);
};
