#pragma once

#include "core/common/DebugLog.h"

#include <QStringList>

// Collects the debug log lines written while it lives.
class LogCapture {
public:
    LogCapture() {
        DebugLog::setObserver([this](const QString &line) { lines << line; });
    }
    ~LogCapture() { DebugLog::setObserver({}); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    bool anyContains(const QString &text) const {
        for (const QString &line : lines)
            if (line.contains(text))
                return true;
        return false;
    }

    QStringList lines;
};
