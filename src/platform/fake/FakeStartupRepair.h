#pragma once

#include "platform/repair/StartupRepair.h"

// A logon script that lives in memory.
class FakeStartupRepair : public StartupRepair {
public:
    QString folder() const override { return QStringLiteral("/fake/Startup"); }
    QString scriptPath() const override { return folder() + QStringLiteral("/repair.bat"); }
    QByteArray content() const override { return QByteArrayLiteral("reg add"); }
    bool exists() const override { return present; }
    PlatformResult write() override;

    bool present = false;
    int writeCount = 0;
    PlatformResult writeResult = PlatformResult::success();
};
