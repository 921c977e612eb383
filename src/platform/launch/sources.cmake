# The client started by the system at the user's logon: a value under the per-user Run key on Windows, an
# XDG autostart entry on Linux.
norvel_platform_sources(launch
    COMMON LaunchAtLogin.h
    LINUX LaunchAtLoginLinux.h LaunchAtLoginLinux.cpp
    WINDOWS LaunchAtLoginWindows.h LaunchAtLoginWindows.cpp
    WIN32 win32/RunValue.h win32/RunValue.cpp)
