# Toolchain of the windows presets: mingw-w64 GCC 12 against the Windows kit (Qt, QtKeychain and qrcodegen
# built for mingw-w64, the Windows core, the runtime DLLs).
#
# The kit comes from NORVEL_WINDOWS_KIT (environment, else cache variable): an unpacked kit folder, or the
# packed kit (`norvel-windows-kit.tar.xz`), which is unpacked once into
# ~/.cache/norvel/windows-kit-<hash of the archive> and found there again by every later configure.
# Host tools (moc, rcc, uic) are Debian's Qt of the same version.

# Looked up at every configure, so that a build folder follows a new kit or a cleaned cache; an archive
# already unpacked is recognised by its path, time and size without hashing it again.
get_property(_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT (_in_try_compile AND NORVEL_WINDOWS_KIT_DIR))
    set(_kit "$ENV{NORVEL_WINDOWS_KIT}")
    if(NOT _kit)
        set(_kit "${NORVEL_WINDOWS_KIT}")
    endif()
    if(NOT _kit)
        message(FATAL_ERROR "The windows presets need the Windows kit: set NORVEL_WINDOWS_KIT to "
                            "norvel-windows-kit.tar.xz or to an unpacked kit folder (see README.md).")
    endif()
    get_filename_component(_kit "${_kit}" ABSOLUTE)
    if(IS_DIRECTORY "${_kit}")
        set(_dir "${_kit}")
        if(EXISTS "${_kit}/kit/mingw-w64-x86_64.cmake")
            set(_dir "${_kit}/kit")
        endif()
        set(_source "${_kit}")
    elseif(EXISTS "${_kit}")
        file(TIMESTAMP "${_kit}" _stamp "%s" UTC)
        file(SIZE "${_kit}" _size)
        set(_source "${_kit}|${_stamp}|${_size}")
        if(_source STREQUAL "${NORVEL_WINDOWS_KIT_SOURCE}"
           AND EXISTS "${NORVEL_WINDOWS_KIT_DIR}/mingw-w64-x86_64.cmake")
            set(_dir "${NORVEL_WINDOWS_KIT_DIR}")
        else()
            file(SHA256 "${_kit}" _hash)
            string(SUBSTRING "${_hash}" 0 16 _hash)
            set(_cache "$ENV{XDG_CACHE_HOME}")
            if(NOT _cache)
                set(_cache "$ENV{HOME}/.cache")
            endif()
            set(_unpacked "${_cache}/norvel/windows-kit-${_hash}")
            # Builds configured at the same time share the cache: one unpacks, the others wait for it.
            file(MAKE_DIRECTORY "${_cache}/norvel")
            file(LOCK "${_unpacked}.lock" GUARD FILE TIMEOUT 1800 RESULT_VARIABLE _locked)
            if(NOT _locked EQUAL 0)
                message(FATAL_ERROR "Could not lock ${_unpacked}.lock: ${_locked}")
            endif()
            if(NOT EXISTS "${_unpacked}/kit/mingw-w64-x86_64.cmake")
                message(STATUS "Unpacking the Windows kit into ${_unpacked}")
                # Unpacked beside its final place and moved there at once: a cut-off unpack is never
                # taken for a kit.
                file(REMOVE_RECURSE "${_unpacked}.partial")
                file(ARCHIVE_EXTRACT INPUT "${_kit}" DESTINATION "${_unpacked}.partial")
                if(NOT EXISTS "${_unpacked}.partial/kit/mingw-w64-x86_64.cmake")
                    message(FATAL_ERROR "${_kit} does not hold a Windows kit (no kit/mingw-w64-x86_64.cmake)")
                endif()
                file(REMOVE_RECURSE "${_unpacked}")
                file(RENAME "${_unpacked}.partial" "${_unpacked}")
            endif()
            file(LOCK "${_unpacked}.lock" RELEASE)
            set(_dir "${_unpacked}/kit")
        endif()
    else()
        message(FATAL_ERROR "NORVEL_WINDOWS_KIT names ${_kit}, which does not exist")
    endif()
    if(NOT EXISTS "${_dir}/mingw-w64-x86_64.cmake")
        message(FATAL_ERROR "${_dir} is not a Windows kit (no mingw-w64-x86_64.cmake)")
    endif()
    set(NORVEL_WINDOWS_KIT_DIR "${_dir}" CACHE PATH "The unpacked Windows kit" FORCE)
    set(NORVEL_WINDOWS_KIT_SOURCE "${_source}" CACHE INTERNAL "The kit NORVEL_WINDOWS_KIT_DIR was taken from")
endif()
# The checks CMake compiles in projects of their own run this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NORVEL_WINDOWS_KIT_DIR)

include("${NORVEL_WINDOWS_KIT_DIR}/mingw-w64-x86_64.cmake")
list(APPEND CMAKE_PREFIX_PATH "${NORVEL_WINDOWS_KIT_DIR}/qt" "${NORVEL_WINDOWS_KIT_DIR}/qrcodegen")
set(QT_HOST_PATH /usr CACHE PATH "Qt host tools")

# The windows and windows-demo builds compile the same files with the same flags but for the few that read
# the build settings: through ccache the second build takes the first one's objects.
# Paths under the checkout are taken relative to each build folder, where the two builds name them alike.
find_program(NORVEL_CCACHE ccache)
if(NORVEL_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    get_filename_component(_checkout "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
    set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${_checkout} ${NORVEL_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
endif()
