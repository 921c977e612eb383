#pragma once

#include <QString>

// The outcome of a platform operation. `error` says what went wrong in words fit for the debug log.
struct PlatformResult {
    bool ok = false;
    QString error;

    static PlatformResult success() { return {true, {}}; }
    static PlatformResult failure(const QString &why) { return {false, why}; }
};
