#pragma once

#include "platform/proxy/RestoringSystemProxy.h"

// The desktop proxy setting on Linux: GNOME (and desktops that share its settings) through GSettings,
// KDE through kioslaverc. Which one is chosen by XDG_CURRENT_DESKTOP; when the desktop is unknown every
// one that is installed (GNOME's schemas, KDE's tool) is written.
class SystemProxyLinux : public RestoringSystemProxy {
public:
    enum class Desktop { Gnome, Kde, Unknown };

    explicit SystemProxyLinux(QString savedPath = SavedProxySetting::defaultPath());

    static Desktop desktopFromEnvironment();

protected:
    Backends backends(QString &error) override;
};
