/*
 * Fills the set by calling each interface's own create(), so the implementations linked into the
 * build decide the platform and no condition is needed here. Each result is stored as it comes,
 * and the caller owns the whole set.
 */
#include "platform/PlatformServices.h"

std::unique_ptr<PlatformServices> PlatformServices::createDefault() {
    auto services = std::make_unique<PlatformServices>();
    services->systemProxy = SystemProxy::create();
    services->coreProcesses = CoreProcesses::create();
    services->coreConfigFile = CoreConfigFile::create();
    services->startupRepair = StartupRepair::create();
    services->launchAtLogin = LaunchAtLogin::create();
    services->deviceId = DeviceId::create();
    services->urlOpener = UrlOpener::create();
    services->hostChannel = HostChannel::create();
    services->localPortCheck = LocalPortCheck::create();
    services->proxySettingWatch = ProxySettingWatch::create();
    services->resumeNotifier = ResumeNotifier::create();
    services->connectionGuard = ConnectionGuard::create();
    return services;
}
