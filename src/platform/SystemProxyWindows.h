#pragma once

#include "platform/RestoringSystemProxy.h"

// The per-user Internet Settings proxy on Windows.
class SystemProxyWindows : public RestoringSystemProxy {
public:
    explicit SystemProxyWindows(QString savedPath = SavedProxySetting::defaultPath());

    // Only the stale-proxy check at start reads the current setting, and it needs only the LAN entry, so
    // this reads that one alone.
    void current(QObject *context, StateDone done) override;

protected:
    Backends backends(QString &error) override;
};
