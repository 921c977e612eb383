/*
 * Turns a registry change event into changed() on the Qt event loop. start() arms the watch and
 * ties its event to a notifier, and onSignalled() arms it again for the next change. A non-null
 * m_notifier marks the watch as started.
 */
#include "platform/proxy/ProxySettingWatchWindows.h"

#include "core/common/DebugLog.h"

#include <QWinEventNotifier>

std::unique_ptr<ProxySettingWatch> ProxySettingWatch::create() {
    return std::make_unique<ProxySettingWatchWindows>();
}

ProxySettingWatchWindows::~ProxySettingWatchWindows() {
    stop();
}

void ProxySettingWatchWindows::start() {
    if (m_notifier)
        return;
    std::wstring error;
    if (!m_watch.open(error) || !m_watch.arm(error)) {
        DebugLog::write(QStringLiteral("⚠️ system proxy changes are not watched: ") +
                        QString::fromStdWString(error));
        m_watch.close();
        return;
    }
    m_notifier = new QWinEventNotifier(m_watch.event(), this);
    connect(m_notifier, &QWinEventNotifier::activated, this, &ProxySettingWatchWindows::onSignalled);
}

void ProxySettingWatchWindows::stop() {
    // The notifier waits on the watch's event, so it goes before the watch is closed.
    delete m_notifier;
    m_notifier = nullptr;
    m_watch.close();
}

void ProxySettingWatchWindows::onSignalled() {
    std::wstring error;
    // Armed again before anyone reads, so that a change made meanwhile is not missed.
    if (!m_watch.arm(error)) {
        DebugLog::write(QStringLiteral("⚠️ system proxy changes are no longer watched: ") +
                        QString::fromStdWString(error));
        stop();
    }
    // Also sent when arming failed, since the change that woke this has still happened.
    emit changed();
}
