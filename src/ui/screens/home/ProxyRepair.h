#pragma once

class MyHomePageState;
class PlatformServices;
class QWidget;

// The safeguards against a system proxy left pointing at a core that is gone.
class ProxyRepair {
public:
    // Offers the logon script that switches the proxy off, as long as it is missing.
    static void rmIEProxy(QWidget *screen, PlatformServices &platform);
    // Clears a system proxy that points at the local port while nothing accepts there.
    static void clearStaleProxy(QWidget *screen, PlatformServices &platform, MyHomePageState &state);
};
