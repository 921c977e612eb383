# The logon repair that switches a stuck proxy off: the Startup-folder script on Windows, an XDG autostart
# entry on Linux.
norvel_platform_sources(repair
    COMMON StartupRepair.h StartupRepairFile.h StartupRepairFile.cpp
    LINUX StartupRepairLinux.cpp AutostartEntry.h AutostartEntry.cpp
    WINDOWS StartupRepairWindows.cpp
    WIN32 win32/RepairScript.h win32/RepairScript.cpp)
