# The system proxy: the interface, the restore that gives back only what is still ours and its saved copy,
# the desktop backends (GNOME, KDE; WinINet per connection), and the watch on changes by other programs.
norvel_platform_sources(proxy
    COMMON SystemProxy.h SystemProxy.cpp RestoringSystemProxy.h RestoringSystemProxy.cpp ProxyBackend.h
           SavedProxySetting.h SavedProxySetting.cpp ProxyBypass.h ProxyBypass.cpp
           ClientProxyPort.h ClientProxyPort.cpp
           WinInetSettingJson.h WinInetSettingJson.cpp WinInetProxyBackend.h WinInetProxyBackend.cpp
           WinInetSystemProxy.h WinInetSystemProxy.cpp ProxySettingWatch.h
    LINUX SystemProxyLinux.h SystemProxyLinux.cpp GnomeProxySettings.h GnomeProxySettings.cpp
          GnomeProxyBackend.h GnomeProxyBackend.cpp KdeProxyBackend.h KdeProxyBackend.cpp
          ProxySettingWatchLinux.h ProxySettingWatchLinux.cpp
    WINDOWS SystemProxyWindows.cpp
    WINDOWS_QT ProxySettingWatchWindows.h ProxySettingWatchWindows.cpp
    WIN32 win32/WinInetProxy.h win32/WinInetProxy.cpp win32/RegistryWatch.h win32/RegistryWatch.cpp)
