#pragma once

#include "SystemProxy.h"

// The per-user Internet Settings proxy on Windows; the WinINet calls live in win32/WinInetProxy.
class SystemProxyWindows : public SystemProxy {
public:
    void set(const QString &host, quint16 port, QObject *context, Done done) override;
    void clear(QObject *context, Done done) override;
};
