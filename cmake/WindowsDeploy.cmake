# The deploy folder of the Windows client: `cmake --install BUILD --prefix FOLDER` puts there norvel.exe, the
# DLLs it and its plugins load (found from their imports, not from a list), the Qt plugins it uses, the core
# and the licences. The folder runs wherever it is copied to.
#
# norvel_windows_deploy(TARGET): called for the client's executable in a Windows build.

# Qt plugins the client loads: the Windows platform and style, the image formats of pictures from the service
# (PNG is built into Qt), and Schannel for TLS.
set(NORVEL_DEPLOY_QT_PLUGINS
    Qt6::QWindowsIntegrationPlugin Qt6::QWindowsVistaStylePlugin Qt6::QJpegPlugin Qt6::QGifPlugin
    Qt6::QSchannelBackendPlugin)

function(norvel_windows_deploy target)
    install(TARGETS ${target} RUNTIME DESTINATION .)

    set(plugin_files)
    foreach(plugin IN LISTS NORVEL_DEPLOY_QT_PLUGINS)
        if(NOT TARGET ${plugin})
            message(FATAL_ERROR "The Qt plugin ${plugin} is missing from this Qt")
        endif()
        get_target_property(type ${plugin} QT_PLUGIN_TYPE)
        install(FILES $<TARGET_FILE:${plugin}> DESTINATION ${type})
        list(APPEND plugin_files $<TARGET_FILE:${plugin}>)
    endforeach()

    # Where the DLLs are looked up: Qt's and QtKeychain's folder, and the compiler's runtime (the kit's copy,
    # else the folder the compiler names).
    set(dll_dirs $<TARGET_FILE_DIR:Qt6::Core> $<TARGET_FILE_DIR:Qt6Keychain::Qt6Keychain>)
    if(NORVEL_WINDOWS_KIT_DIR)
        list(APPEND dll_dirs ${NORVEL_WINDOWS_KIT_DIR}/mingw-runtime)
    else()
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll OUTPUT_VARIABLE runtime
                        OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(IS_ABSOLUTE "${runtime}")
            get_filename_component(runtime_dir "${runtime}" DIRECTORY)
            list(APPEND dll_dirs ${runtime_dir})
        endif()
    endif()
    # A DLL nobody ships is one of Windows' own when the compiler has an import library for it.
    set(system_lib_dir "${CMAKE_FIND_ROOT_PATH}")
    list(FILTER system_lib_dir INCLUDE REGEX "mingw32$")
    list(TRANSFORM system_lib_dir APPEND /lib)
    find_program(NORVEL_OBJDUMP NAMES ${CMAKE_CXX_COMPILER_TARGET}-objdump x86_64-w64-mingw32-objdump objdump
                 REQUIRED)

    install(CODE "
        set(NORVEL_DEPLOY_EXECUTABLE \"$<TARGET_FILE:${target}>\")
        set(NORVEL_DEPLOY_MODULES \"$<JOIN:${plugin_files},$<SEMICOLON>>\")
        set(NORVEL_DEPLOY_DLL_DIRS \"$<JOIN:${dll_dirs},$<SEMICOLON>>\")
        set(NORVEL_DEPLOY_SYSTEM_LIB_DIRS \"${system_lib_dir}\")
        set(NORVEL_OBJDUMP \"${NORVEL_OBJDUMP}\")
        set(NORVEL_DEPLOY_WORK_DIR \"${CMAKE_CURRENT_BINARY_DIR}\")
        include(\"${CMAKE_SOURCE_DIR}/cmake/WindowsDeployDlls.cmake\")
    ")

    # The core: its Windows build from the kit.
    if(NORVEL_WINDOWS_KIT_DIR)
        install(PROGRAMS ${NORVEL_WINDOWS_KIT_DIR}/xray-core/xray.exe DESTINATION xray-core)
    endif()

    # The licences of what the folder holds.
    set(licenses ${CMAKE_SOURCE_DIR}/assets/fonts/MaterialIcons-LICENSE.txt
                 ${CMAKE_SOURCE_DIR}/assets/fonts/FontAwesome-LICENSE.txt)
    if(NORVEL_WINDOWS_KIT_DIR)
        list(APPEND licenses ${NORVEL_WINDOWS_KIT_DIR}/xray-core/COPYRIGHT-v2ray.txt)
        install(FILES ${NORVEL_WINDOWS_KIT_DIR}/qrcodegen/LICENSE-and-readme.md DESTINATION licenses
                RENAME qrcodegen-LICENSE.md)
    endif()
    # Debian's records of the same sources, which the kit was built from.
    foreach(pair "libqt6core6/copyright;Qt-COPYRIGHT.txt" "libqt6keychain1/copyright;QtKeychain-COPYRIGHT.txt"
                 "gcc-mingw-w64-base/copyright;GCC-runtime-COPYRIGHT.txt"
                 "mingw-w64-common/copyright;mingw-w64-COPYRIGHT.txt")
        list(GET pair 0 source)
        list(GET pair 1 name)
        if(NOT EXISTS /usr/share/doc/${source})
            message(FATAL_ERROR "/usr/share/doc/${source} is missing: scripts/setup installs it")
        endif()
        install(FILES /usr/share/doc/${source} DESTINATION licenses RENAME ${name})
    endforeach()
    foreach(text LGPL-3 GPL-3)
        install(FILES /usr/share/common-licenses/${text} DESTINATION licenses RENAME ${text}.txt)
    endforeach()
    install(FILES ${licenses} DESTINATION licenses)
endfunction()
