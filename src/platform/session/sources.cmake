# The user's session: the single-instance lock and who is at the other end of its channel, the termination
# signals and the console the client was started from, the wake from sleep, the name setup programs find a
# running client by, and the guard that outlives a client which dies while connected.
norvel_platform_sources(session
    COMMON InstanceLock.h PeerUser.h TerminationSignals.h ParentConsole.h ResumeNotifier.h SetupMarker.h
           ConnectionGuard.h GuardedClient.h
    LINUX InstanceLockLinux.cpp PeerUserLinux.cpp TerminationSignalsLinux.cpp ParentConsoleLinux.cpp
          ResumeNotifierLinux.h ResumeNotifierLinux.cpp SetupMarkerLinux.cpp ConnectionGuardLinux.cpp
          GuardedClientLinux.cpp
    WINDOWS InstanceLockWindows.cpp TerminationSignalsWindows.cpp ParentConsoleWindows.cpp
            ResumeNotifierWindows.h ResumeNotifierWindows.cpp SetupMarkerWindows.cpp ConnectionGuardWindows.cpp
    WINDOWS_QT GuardedClientWindows.cpp
    WIN32 win32/Win32Session.h win32/Win32Session.cpp win32/PeerUserWin32.cpp win32/Win32Console.h
          win32/Win32Console.cpp win32/PowerMessage.h win32/PowerMessage.cpp win32/Win32Guard.h win32/Win32Guard.cpp)
