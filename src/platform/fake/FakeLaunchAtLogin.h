#pragma once

#include "platform/launch/LaunchAtLogin.h"

#include <QStringList>

// A logon entry that lives in memory. `present` is the entry as the system has it; a test removes it to
// play another program.
class FakeLaunchAtLogin : public LaunchAtLogin {
public:
    bool isEnabled() const override { return present; }
    PlatformResult enable() override;
    PlatformResult disable() override;
    PlatformResult followClient() override;

    bool present = false;
    // The client the entry starts; followClient() moves it to `clientPath`.
    QString entryClient;
    QString clientPath = QStringLiteral("/opt/norvel/norvel");
    QStringList calls;
    PlatformResult enableResult = PlatformResult::success();
    PlatformResult disableResult = PlatformResult::success();
};
