# Install-time part of the Windows deploy (WindowsDeploy.cmake): the DLLs the client and its plugins load,
# found from their import tables, copied beside norvel.exe. A DLL found nowhere is an error unless it is one
# of Windows' own (the compiler has an import library for it).
# Windows names DLLs in any case and CMake looks them up in lower case, which a Linux folder does not match:
# the lookup goes through a folder of lower-case links, and each DLL is installed under its own name.
set(lower "${NORVEL_DEPLOY_WORK_DIR}/deploy-dll-names")
file(REMOVE_RECURSE "${lower}")
file(MAKE_DIRECTORY "${lower}")
foreach(dir IN LISTS NORVEL_DEPLOY_DLL_DIRS)
    file(GLOB dlls "${dir}/*.dll" "${dir}/*.DLL")
    foreach(dll IN LISTS dlls)
        get_filename_component(name "${dll}" NAME)
        string(TOLOWER "${name}" name)
        if(NOT EXISTS "${lower}/${name}")
            file(CREATE_LINK "${dll}" "${lower}/${name}" SYMBOLIC)
            set(original_${name} "${dll}")
        endif()
    endforeach()
endforeach()

set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${NORVEL_OBJDUMP}")
file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES "${NORVEL_DEPLOY_EXECUTABLE}"
    MODULES ${NORVEL_DEPLOY_MODULES}
    DIRECTORIES "${lower}"
    RESOLVED_DEPENDENCIES_VAR resolved
    UNRESOLVED_DEPENDENCIES_VAR unresolved
    CONFLICTING_DEPENDENCIES_PREFIX conflicting
    PRE_EXCLUDE_REGEXES "^[Aa][Pp][Ii]-[Mm][Ss]-" "^[Ee][Xx][Tt]-[Mm][Ss]-")
foreach(dll IN LISTS unresolved)
    string(TOLOWER "${dll}" name)
    string(REGEX REPLACE "\\.dll$" "" name "${name}")
    set(system FALSE)
    foreach(dir IN LISTS NORVEL_DEPLOY_SYSTEM_LIB_DIRS)
        if(EXISTS "${dir}/lib${name}.a")
            set(system TRUE)
        endif()
    endforeach()
    if(NOT system)
        message(FATAL_ERROR "${dll} is loaded by the client but found in none of: ${NORVEL_DEPLOY_DLL_DIRS}")
    endif()
endforeach()
foreach(dll IN LISTS conflicting_FILENAMES)
    message(FATAL_ERROR "${dll} was found in more than one place: ${conflicting_${dll}}")
endforeach()
foreach(dll IN LISTS resolved)
    get_filename_component(name "${dll}" NAME)
    file(INSTALL "${original_${name}}" DESTINATION "${CMAKE_INSTALL_PREFIX}")
endforeach()
file(REMOVE_RECURSE "${lower}")
