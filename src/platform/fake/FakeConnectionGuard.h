#pragma once

#include "platform/session/ConnectionGuard.h"

#include <QStringList>

// A guard that runs in memory. Records "start" for each guard it starts and "release" for each it lets go.
class FakeConnectionGuard : public ConnectionGuard {
public:
    PlatformResult start() override;
    void release() override;
    bool started() const override { return m_started; }

    QStringList calls;
    PlatformResult startResult = PlatformResult::success();

private:
    bool m_started = false;
};
