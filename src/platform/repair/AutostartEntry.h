#pragma once

#include <QByteArray>
#include <QString>

// The XDG autostart entry that runs the client's repair mode (`--restore-proxy`) at every login. The
// client's path is written so that the desktop runs exactly that file whatever characters its folders
// hold, and the desktop skips the entry once the file is gone.
class AutostartEntry {
public:
    static QByteArray content(const QString &clientPath);
};
