# The packages of the Windows client, made from its deploy folder: a per-user installer (NSIS) and a portable
# zip, each named with the version and with a SHA-256 file beside it.
#
#   cmake --build BUILD --target norvel_package
#
# makes the deploy folder afresh (BUILD/deploy, as `cmake --install BUILD --prefix BUILD/deploy` does), then
# BUILD/packages/Norvel-VERSION-setup.exe and Norvel-VERSION-portable.zip. The installer's script is
# packaging/windows/installer.nsi. Nothing is made again until the client or the packaging changes.
#
# norvel_windows_package(TARGET VERSION4): called for the client's executable in a Windows build, after its
# deploy; VERSION4 is the version in four numbers, as the version resource has it.

set(NORVEL_INSTALLER_COMPRESSOR lzma CACHE STRING
    "NSIS compressor of the installer: lzma (smallest; the shipped one) or zlib (quick, for tests)")
set_property(CACHE NORVEL_INSTALLER_COMPRESSOR PROPERTY STRINGS lzma zlib)

function(norvel_windows_package target version4)
    find_program(NORVEL_MAKENSIS makensis)
    if(NOT NORVEL_MAKENSIS)
        message(STATUS "makensis not found: no norvel_package target (scripts/setup installs nsis)")
        return()
    endif()
    set(deploy ${CMAKE_BINARY_DIR}/deploy)
    set(packages ${CMAKE_BINARY_DIR}/packages)
    set(base ${packages}/Norvel-${NORVEL_CLIENT_VERSION})
    # Made again when the client, the installer's script or the way the folder is made changes.
    add_custom_command(
        OUTPUT ${base}-setup.exe ${base}-setup.exe.sha256 ${base}-portable.zip ${base}-portable.zip.sha256
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${deploy}
        COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${deploy}
        COMMAND ${CMAKE_COMMAND} -DNORVEL_DEPLOY_DIR=${deploy} -DNORVEL_PACKAGE_DIR=${packages}
                -DNORVEL_WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package -DNORVEL_VERSION=${NORVEL_CLIENT_VERSION}
                -DNORVEL_VERSION4=${version4} -DNORVEL_MAKENSIS=${NORVEL_MAKENSIS}
                -DNORVEL_INSTALLER_COMPRESSOR=${NORVEL_INSTALLER_COMPRESSOR}
                -DNORVEL_ICON_FILE=${CMAKE_SOURCE_DIR}/assets/icon.ico
                -DNORVEL_INSTALLER_SCRIPT=${CMAKE_SOURCE_DIR}/packaging/windows/installer.nsi
                -P ${CMAKE_SOURCE_DIR}/cmake/WindowsPackageFiles.cmake
        DEPENDS ${target} $<TARGET_FILE:${target}> ${CMAKE_SOURCE_DIR}/packaging/windows/installer.nsi
                ${CMAKE_SOURCE_DIR}/cmake/WindowsPackageFiles.cmake ${CMAKE_SOURCE_DIR}/cmake/WindowsDeploy.cmake
                ${CMAKE_SOURCE_DIR}/cmake/WindowsDeployDlls.cmake ${CMAKE_SOURCE_DIR}/assets/icon.ico
        COMMENT "Packaging the Windows client: deploy folder, installer and portable zip"
        VERBATIM USES_TERMINAL)
    add_custom_target(norvel_package DEPENDS ${base}-setup.exe ${base}-portable.zip)
endfunction()
