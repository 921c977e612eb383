#pragma once

#include "platform/launch/LaunchAtLogin.h"

// The value "Norvel加速器" under HKCU\...\CurrentVersion\Run: the quoted path of norvel.exe and kOption.
class LaunchAtLoginWindows : public LaunchAtLogin {
public:
    explicit LaunchAtLoginWindows(QString clientPath);

    // The value's text for this client; empty when the path cannot be written in a command line.
    QString commandLine() const;

    bool isEnabled() const override;
    PlatformResult enable() override;
    PlatformResult disable() override;
    PlatformResult followClient() override;

private:
    QString m_clientPath;
};
