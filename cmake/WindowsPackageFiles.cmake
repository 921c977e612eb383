# Script part of norvel_package (WindowsPackage.cmake): from the deploy folder NORVEL_DEPLOY_DIR, the
# installer and the portable zip in NORVEL_PACKAGE_DIR, with a SHA-256 file beside each.
#
# The installer gets the deploy folder's files as File lines, and their list, which it installs beside them:
# the uninstaller and a later upgrade remove exactly those files, never the rest of a folder the user chose.

foreach(variable NORVEL_DEPLOY_DIR NORVEL_PACKAGE_DIR NORVEL_WORK_DIR NORVEL_VERSION NORVEL_VERSION4 NORVEL_MAKENSIS
                 NORVEL_INSTALLER_COMPRESSOR NORVEL_ICON_FILE NORVEL_INSTALLER_SCRIPT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "${variable} is not set")
    endif()
endforeach()
if(NOT EXISTS "${NORVEL_DEPLOY_DIR}/norvel.exe")
    message(FATAL_ERROR "No norvel.exe in ${NORVEL_DEPLOY_DIR}")
endif()
if(NOT NORVEL_VERSION MATCHES "^[0-9]+(\\.[0-9]+)*$")
    message(FATAL_ERROR "The version \"${NORVEL_VERSION}\" is not made of numbers and dots")
endif()
set(base "Norvel-${NORVEL_VERSION}")
set(installer "${NORVEL_PACKAGE_DIR}/${base}-setup.exe")
set(zip "${NORVEL_PACKAGE_DIR}/${base}-portable.zip")
file(REMOVE_RECURSE "${NORVEL_WORK_DIR}")
file(MAKE_DIRECTORY "${NORVEL_WORK_DIR}" "${NORVEL_PACKAGE_DIR}")
file(REMOVE "${installer}" "${installer}.sha256" "${zip}" "${zip}.sha256")

# What the deploy folder holds, in a stable order.
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${NORVEL_DEPLOY_DIR}" "${NORVEL_DEPLOY_DIR}/*")
list(SORT entries)
set(files)
set(folders)
foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${NORVEL_DEPLOY_DIR}/${entry}")
        list(APPEND folders "${entry}")
    else()
        list(APPEND files "${entry}")
    endif()
endforeach()

# The File lines, one SetOutPath per folder. NSIS reads "$" as the start of a variable.
set(nsis_files "")
set(current_folder "-")
foreach(file IN LISTS files)
    get_filename_component(folder "${file}" DIRECTORY)
    if(NOT folder STREQUAL current_folder)
        set(current_folder "${folder}")
        string(REPLACE "/" "\\" windows_folder "\\${folder}")
        if(folder STREQUAL "")
            set(windows_folder "")
        endif()
        string(APPEND nsis_files "SetOutPath \"$INSTDIR${windows_folder}\"\n")
    endif()
    set(source "${NORVEL_DEPLOY_DIR}/${file}")
    if(source MATCHES "\"")
        message(FATAL_ERROR "A path with a double quote cannot be packaged: ${source}")
    endif()
    string(REPLACE "$" "$$" source "${source}")
    string(APPEND nsis_files "File \"${source}\"\n")
endforeach()
file(WRITE "${NORVEL_WORK_DIR}/files.nsh" "${nsis_files}")

# The list the uninstaller reads: files, then their folders, deepest first, each ending in "\".
set(manifest "")
foreach(file IN LISTS files)
    string(REPLACE "/" "\\" windows_file "${file}")
    string(APPEND manifest "${windows_file}\r\n")
endforeach()
list(REVERSE folders)
foreach(folder IN LISTS folders)
    string(REPLACE "/" "\\" windows_folder "${folder}")
    string(APPEND manifest "${windows_folder}\\\r\n")
endforeach()
file(WRITE "${NORVEL_WORK_DIR}/norvel-files.txt" "${manifest}")

execute_process(
    COMMAND "${NORVEL_MAKENSIS}" -V2 -INPUTCHARSET UTF8 "-XSetCompressor /SOLID /FINAL ${NORVEL_INSTALLER_COMPRESSOR}"
            "-DVERSION=${NORVEL_VERSION}"
            "-DVERSION4=${NORVEL_VERSION4}" "-DFILES=${NORVEL_WORK_DIR}/files.nsh"
            "-DMANIFEST=${NORVEL_WORK_DIR}/norvel-files.txt" "-DICON=${NORVEL_ICON_FILE}"
            "-DOUTFILE=${installer}" "${NORVEL_INSTALLER_SCRIPT}"
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE "${installer}")
    message(FATAL_ERROR "makensis failed (${status})")
endif()

# The zip unpacks into one folder named like itself.
file(COPY "${NORVEL_DEPLOY_DIR}/" DESTINATION "${NORVEL_WORK_DIR}/zip/${base}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${zip}" --format=zip "${base}"
                WORKING_DIRECTORY "${NORVEL_WORK_DIR}/zip" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE "${zip}")
    message(FATAL_ERROR "The zip could not be made (${status})")
endif()
file(REMOVE_RECURSE "${NORVEL_WORK_DIR}/zip")

# In the format `sha256sum -c` checks.
foreach(package "${installer}" "${zip}")
    file(SHA256 "${package}" hash)
    get_filename_component(name "${package}" NAME)
    file(WRITE "${package}.sha256" "${hash}  ${name}\n")
    file(SIZE "${package}" size)
    message(STATUS "${name}: ${size} bytes, SHA-256 ${hash}")
endforeach()
