/*
 * Builds the Windows system proxy over the connections systemConnections() supplies.
 */
#include "platform/proxy/WinInetSystemProxy.h"

std::unique_ptr<SystemProxy> SystemProxy::create() {
    return std::make_unique<WinInetSystemProxy>(WinInetProxy::systemConnections());
}
