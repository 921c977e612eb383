/*
 * Plays the logon entry with two fields: whether it is present and which client it starts. Calls
 * are logged even when they fail, and a preset failure leaves the entry as it was.
 */
#include "platform/fake/FakeLaunchAtLogin.h"

PlatformResult FakeLaunchAtLogin::enable() {
    calls << QStringLiteral("enable");
    if (enableResult.ok) {
        present = true;
        entryClient = clientPath;
    }
    return enableResult;
}

PlatformResult FakeLaunchAtLogin::disable() {
    calls << QStringLiteral("disable");
    if (disableResult.ok)
        present = false;
    return disableResult;
}

PlatformResult FakeLaunchAtLogin::followClient() {
    calls << QStringLiteral("followClient");
    // With no entry there is nothing to move, and that still counts as success.
    if (present)
        entryClient = clientPath;
    return PlatformResult::success();
}
