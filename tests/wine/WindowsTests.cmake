# The tests of the Windows build (windows-demo preset): Windows programs run under Wine, one after another,
# in the session tests/wine/windows-session.sh makes (private network, Xvfb, a fresh prefix in the build
# folder). scripts/test runs them after the Linux suite.

# Every test program is a QtTest program and starts through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh --qtest)
# Wine shows this machine's files on drive Z:.
set(NORVEL_TEST_SOURCE_DIR Z:${CMAKE_SOURCE_DIR})
set(NORVEL_TEST_BINARY_DIR Z:${CMAKE_BINARY_DIR})
# The test programs are not deployed: they find the kit's DLLs through Wine's search path and its plugins
# where the kit lies.
set(NORVEL_WINDOWS_TEST_ENVIRONMENT
    "WINEPATH=Z:${NORVEL_WINDOWS_KIT_DIR}/qt/bin\\;Z:${NORVEL_WINDOWS_KIT_DIR}/mingw-runtime"
    "QT_PLUGIN_PATH=Z:${NORVEL_WINDOWS_KIT_DIR}/qt/plugins")

add_subdirectory(core)
add_subdirectory(platform)
add_subdirectory(connection)
add_subdirectory(wine)
