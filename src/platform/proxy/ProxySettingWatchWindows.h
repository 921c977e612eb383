#pragma once

#include "platform/proxy/ProxySettingWatch.h"
#include "platform/proxy/win32/RegistryWatch.h"

class QWinEventNotifier;

// The user's Internet Settings key through RegNotifyChangeKeyValue; the event arrives on the event loop.
class ProxySettingWatchWindows : public ProxySettingWatch {
    Q_OBJECT
public:
    using ProxySettingWatch::ProxySettingWatch;
    ~ProxySettingWatchWindows() override;

    void start() override;
    void stop() override;

private:
    void onSignalled();

    RegistryWatch::Watch m_watch;
    QWinEventNotifier *m_notifier = nullptr;
};
