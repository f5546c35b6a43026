# SPDX-License-Identifier: GPL-3.0-or-later
# Takes away what `cmake --install` put into a prefix:
#   cmake -D PREFIX=$HOME/.local -P build/uninstall.cmake
#   sudo cmake -D PREFIX=/usr/local -P build/uninstall.cmake
# The list of files comes from the build folder's install_manifest.txt, which
# every install (and every cpack run) writes again with the prefix of that
# run: the paths below the prefix are the same for all of them, so the last
# manifest serves whichever prefix is given. Folders go too when they are left
# empty and either hold nothing but the program's own or were made by an
# install from this build folder; folders that were there before and other
# programs' files stay.
# Files that a Debian package owns are refused: `apt remove kronolux` takes
# those away.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED PREFIX OR PREFIX STREQUAL "")
    message(FATAL_ERROR "Name the prefix to uninstall from: cmake -D PREFIX=<prefix> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
get_filename_component(prefix "${PREFIX}" ABSOLUTE)
set(manifest "${CMAKE_CURRENT_LIST_DIR}/install_manifest.txt")
set(program_link "bin/kronolux")

set(listed "")
if(EXISTS "${manifest}")
    file(STRINGS "${manifest}" listed)
endif()
# The manifest's own prefix, from the one file every install has.
set(manifest_prefix "")
foreach(path IN LISTS listed)
    if(path MATCHES "^(.*)/${program_link}$")
        set(manifest_prefix "${CMAKE_MATCH_1}")
    endif()
endforeach()
if(manifest_prefix STREQUAL "")
    message(FATAL_ERROR "${manifest} lists no install of Kronolux: install from this build folder first, "
                        "or use the build folder you installed from.")
endif()

set(relative_paths "")
foreach(path IN LISTS listed)
    string(LENGTH "${manifest_prefix}/" skip)
    string(SUBSTRING "${path}" ${skip} -1 relative)
    list(APPEND relative_paths "${relative}")
endforeach()

# The package brings all its files at once, so the program alone tells.
find_program(dpkg_query dpkg-query)
if(dpkg_query)
    foreach(relative IN LISTS relative_paths)
        if(relative MATCHES "/kronolux$" AND NOT relative MATCHES "^bin/")
            execute_process(COMMAND "${dpkg_query}" --search "${prefix}/${relative}" RESULT_VARIABLE not_owned
                            OUTPUT_QUIET ERROR_QUIET)
            if(not_owned EQUAL 0)
                message(FATAL_ERROR "${prefix}/${relative} belongs to a Debian package: remove it with "
                                    "`sudo apt remove kronolux`. Nothing was removed.")
            endif()
        endif()
    endforeach()
endif()

set(removed 0)
set(parents "")
foreach(relative IN LISTS relative_paths)
    set(path "${prefix}/${relative}")
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
        file(REMOVE "${path}")
        math(EXPR removed "${removed} + 1")
    endif()
    get_filename_component(parent "${relative}" DIRECTORY)
    while(NOT parent STREQUAL "")
        list(APPEND parents "${parent}")
        get_filename_component(parent "${parent}" DIRECTORY)
    endwhile()
endforeach()

# Folders go when they are empty and the program has them alone, or when an
# install from this build folder made them (install_folders.txt, written by
# the install); shared folders that were there before stay.
get_filename_component(real_prefix "${prefix}" REALPATH)
set(folder_notes "${CMAKE_CURRENT_LIST_DIR}/install_folders.txt")
set(made_folders "")
set(other_notes "")
if(EXISTS "${folder_notes}")
    file(STRINGS "${folder_notes}" notes)
    foreach(note IN LISTS notes)
        string(REPLACE "|" ";" fields "${note}")
        list(GET fields 0 noted_prefix)
        list(GET fields 1 folder)
        get_filename_component(noted_prefix "${noted_prefix}" REALPATH)
        if(noted_prefix STREQUAL real_prefix)
            list(APPEND made_folders "${folder}")
        else()
            string(APPEND other_notes "${note}\n")
        endif()
    endforeach()
endif()
set(own_folders libexec/kronolux share/doc/kronolux)
set(candidates ${parents} ${made_folders})
list(REMOVE_DUPLICATES candidates)
# Deepest first, so that a folder is empty by the time it comes up.
set(by_depth "")
foreach(folder IN LISTS candidates)
    string(REGEX MATCHALL "/" slashes "${folder}")
    list(LENGTH slashes depth)
    math(EXPR depth "100 + ${depth}")
    list(APPEND by_depth "${depth}|${folder}")
endforeach()
list(SORT by_depth ORDER DESCENDING)
foreach(entry IN LISTS by_depth)
    string(REGEX REPLACE "^[0-9]+\\|" "" folder "${entry}")
    if(NOT folder IN_LIST own_folders AND NOT folder IN_LIST made_folders
       AND NOT folder MATCHES "^share/icons/hicolor/[0-9]+x[0-9]+(/apps)?$")
        continue()
    endif()
    file(GLOB left "${prefix}/${folder}/*" "${prefix}/${folder}/.*")
    if(IS_DIRECTORY "${prefix}/${folder}" AND NOT IS_SYMLINK "${prefix}/${folder}" AND NOT left)
        file(REMOVE_RECURSE "${prefix}/${folder}")
    endif()
endforeach()
if(EXISTS "${folder_notes}")
    file(WRITE "${folder_notes}" "${other_notes}")
endif()
message(STATUS "Removed ${removed} files of Kronolux from ${prefix}")
