# The proxy core: where its executable is, its configuration file, starting it so that it dies with the
# client, and ending the user's cores by name.
norvel_platform_sources(core
    COMMON CoreProcess.h CoreProcesses.h ChildCoreProcess.h ChildCoreProcess.cpp ChildCoreProcesses.h
           ChildCoreProcesses.cpp CoreExecutable.h CoreExecutable.cpp CoreConfigFile.h
    LINUX CoreProcessesLinux.cpp ProcessKillLinux.h ProcessKillLinux.cpp CoreConfigFileLinux.h CoreConfigFileLinux.cpp
    WINDOWS CoreProcessesWindows.cpp CoreConfigFileWindows.h CoreConfigFileWindows.cpp
    WIN32 win32/Win32Processes.h win32/Win32Processes.cpp win32/Win32Files.h win32/Win32Files.cpp)
