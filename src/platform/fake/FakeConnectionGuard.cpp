/*
 * Keeps one flag so that a repeated start or a release without a start goes unrecorded, while a
 * refused start is recorded and leaves the guard unstarted.
 */
#include "platform/fake/FakeConnectionGuard.h"

PlatformResult FakeConnectionGuard::start() {
    if (m_started)
        return PlatformResult::success();
    calls.append(QStringLiteral("start"));
    m_started = startResult.ok;
    return startResult;
}

void FakeConnectionGuard::release() {
    if (!m_started)
        return;
    calls.append(QStringLiteral("release"));
    m_started = false;
}
