# What the client asks of the desktop besides the network: the device id, opening web addresses, the host
# channel, and how the heap returns large blocks.
norvel_platform_sources(system
    COMMON DeviceId.h SystemDeviceId.h SystemDeviceId.cpp UrlOpener.h UrlOpener.cpp DesktopUrlOpener.h
           DesktopUrlOpener.cpp HostChannel.h UnattendedHostChannel.h UnattendedHostChannel.cpp ProcessMemory.h
    LINUX ProcessMemoryLinux.cpp
    WINDOWS ProcessMemoryWindows.cpp)
