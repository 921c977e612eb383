/*
 * Keeps the logon script's state in plain public fields, so a test can preset it and the outcome
 * of write() without touching the disk.
 */
#pragma once

#include "platform/repair/StartupRepair.h"

// A logon script that lives in memory.
class FakeStartupRepair : public StartupRepair {
public:
    QString folder() const override { return QStringLiteral("/fake/Startup"); }
    QString scriptPath() const override { return folder() + QStringLiteral("/repair.bat"); }
    QByteArray content() const override { return QByteArrayLiteral("reg add"); }
    bool exists() const override { return present; }
    // An absent script is never current, whatever outdated says.
    bool isCurrent() const override { return present && !outdated; }
    PlatformResult write() override;

    bool present = false;
    // A script of an earlier build.
    bool outdated = false;
    int writeCount = 0;
    PlatformResult writeResult = PlatformResult::success();
};
