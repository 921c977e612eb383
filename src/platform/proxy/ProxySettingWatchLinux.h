#pragma once

#include "platform/proxy/ProxySettingWatch.h"

#include <QFileSystemWatcher>

// GNOME's proxy schemas through GSettings' change signal (delivered by the GLib event loop Qt runs on
// Linux), and KDE's kioslaverc through a file watch. Both are watched whatever the desktop: which one the
// client writes is the reader's business.
class ProxySettingWatchLinux : public ProxySettingWatch {
    Q_OBJECT
public:
    // `kioslaverc` is the file KDE keeps its proxy setting in; empty for the user's own.
    explicit ProxySettingWatchLinux(QString kioslaverc = {}, QObject *parent = nullptr);
    ~ProxySettingWatchLinux() override;

    void start() override;
    void stop() override;

private:
    struct Gnome;

    void watchKdeFile();
    void onKdeFile();

    QString m_kioslaverc;
    std::unique_ptr<Gnome> m_gnome;
    QFileSystemWatcher m_files;
    bool m_started = false;
};
