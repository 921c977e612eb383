#pragma once

#include "platform/core/CoreConfigFile.h"
#include "platform/core/CoreProcesses.h"
#include "platform/launch/LaunchAtLogin.h"
#include "platform/net/LocalPortCheck.h"
#include "platform/proxy/ProxySettingWatch.h"
#include "platform/proxy/SystemProxy.h"
#include "platform/repair/StartupRepair.h"
#include "platform/session/ConnectionGuard.h"
#include "platform/session/ResumeNotifier.h"
#include "platform/system/DeviceId.h"
#include "platform/system/HostChannel.h"
#include "platform/system/UrlOpener.h"

#include <memory>

// Every platform facility the client uses, owned in one place. The application creates the real ones;
// tests fill in fakes.
class PlatformServices {
public:
    std::unique_ptr<SystemProxy> systemProxy;
    std::unique_ptr<CoreProcesses> coreProcesses;
    std::unique_ptr<CoreConfigFile> coreConfigFile;
    std::unique_ptr<StartupRepair> startupRepair;
    std::unique_ptr<LaunchAtLogin> launchAtLogin;
    std::unique_ptr<DeviceId> deviceId;
    std::unique_ptr<UrlOpener> urlOpener;
    std::unique_ptr<HostChannel> hostChannel;
    // What keeps a connection honest; each may be left empty, which switches its part off.
    std::unique_ptr<LocalPortCheck> localPortCheck;
    std::unique_ptr<ProxySettingWatch> proxySettingWatch;
    std::unique_ptr<ResumeNotifier> resumeNotifier;
    // Gives the network back when the client dies while connected.
    std::unique_ptr<ConnectionGuard> connectionGuard;

    // The implementations of the operating system the client was built for.
    static std::unique_ptr<PlatformServices> createDefault();
};
