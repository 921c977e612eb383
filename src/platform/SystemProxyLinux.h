#pragma once

#include "CommandRunner.h"
#include "SystemProxy.h"

// The desktop proxy setting on Linux: GNOME (and desktops that share its settings) through GSettings,
// KDE through `kwriteconfig6`/`kwriteconfig5` on kioslaverc followed by the signal that makes running
// programs read it again. Which one is chosen by XDG_CURRENT_DESKTOP; when the desktop is unknown every
// one that is installed (GNOME's schemas, KDE's tool) is written.
class SystemProxyLinux : public SystemProxy {
public:
    enum class Desktop { Gnome, Kde, Unknown };

    void set(const QString &host, quint16 port, QObject *context, Done done) override;
    void clear(QObject *context, Done done) override;

    static Desktop desktopFromEnvironment();

    // KDE's commands, in the order they run; the switch comes last so that nothing uses a half-written
    // setting.
    static QList<CommandRunner::Command> kdeSetCommands(const QString &kwriteconfig, const QString &host,
                                                        quint16 port);
    static QList<CommandRunner::Command> kdeClearCommands(const QString &kwriteconfig);

private:
    void apply(std::function<PlatformResult()> gnome,
               std::function<QList<CommandRunner::Command>(QString)> kde, QObject *context, Done done);
};
