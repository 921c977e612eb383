# The local network: which program holds a loopback port, and a socket's half-close for the probe.
norvel_platform_sources(net
    COMMON LocalPortCheck.h LocalPortCheck.cpp SocketEnd.h
    LINUX LocalPortCheckLinux.h LocalPortCheckLinux.cpp SocketEndLinux.cpp
    WINDOWS LocalPortCheckWindows.cpp SocketEndWindows.cpp
    WIN32 win32/LoopbackPort.h win32/LoopbackPort.cpp win32/Win32Sockets.h win32/Win32Sockets.cpp)
