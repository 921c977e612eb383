#include "ProxyRepair.h"

void ProxyRepair::rmIEProxy(QWidget *, PlatformServices &) {}

void ProxyRepair::clearStaleProxy(QWidget *, PlatformServices &, MyHomePageState &) {}
