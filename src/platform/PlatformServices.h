#pragma once

#include "platform/CoreConfigFile.h"
#include "platform/CoreProcesses.h"
#include "platform/DeviceId.h"
#include "platform/HostChannel.h"
#include "platform/StartupRepair.h"
#include "platform/SystemProxy.h"
#include "platform/UrlOpener.h"

#include <memory>

// Every platform facility the client uses, owned in one place. The application creates the real ones;
// tests fill in fakes.
class PlatformServices {
public:
    std::unique_ptr<SystemProxy> systemProxy;
    std::unique_ptr<CoreProcesses> coreProcesses;
    std::unique_ptr<CoreConfigFile> coreConfigFile;
    std::unique_ptr<StartupRepair> startupRepair;
    std::unique_ptr<DeviceId> deviceId;
    std::unique_ptr<UrlOpener> urlOpener;
    std::unique_ptr<HostChannel> hostChannel;

    // The implementations of the operating system the client was built for.
    static std::unique_ptr<PlatformServices> createDefault();
};
