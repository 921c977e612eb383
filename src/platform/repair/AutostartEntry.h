#pragma once

#include <QByteArray>
#include <QString>

// An XDG autostart entry that runs the client with one option at every login. The client's path is
// written so that the desktop runs exactly that file whatever characters its folders hold, and the desktop
// skips the entry once the file is gone.
class AutostartEntry {
public:
    // Whether the desktop lists the entry among the user's start-up programs.
    enum class Listing { Listed, Unlisted };

    static QByteArray content(const QString &name, const QString &clientPath, const QString &option,
                              Listing listing);
    // The logon repair: the client's repair mode (`--restore-proxy`), kept out of the list.
    static QByteArray content(const QString &clientPath);
};
