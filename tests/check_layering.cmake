# Fails when a source file includes what its library may not use: the libraries stand in a
# line, core <- link <- gui <- the programs, and each folder under src/ feeds one of them.
# Beside the line, win32/ holds the Windows API code of the port list, which may include
# nothing of Qt (it is built with the Windows cross-compiler alone); gui/ wraps it.
# Within gui the folders stand in a line too: the form, then the commands, then the window,
# which alone reaches the window's generated form (ui_*.h).
#
#   cmake -DSOURCE_DIR=<src> -DQT_HEADERS=<Qt's include root> -P check_layering.cmake
#
# A quoted include names its folder from src/ ("core/image/parameter_image.h"), so the folder
# says which library it reaches into. An angle include of a Qt class ("<QLineEdit>") is
# looked up in Qt's module folders to find its module.

cmake_minimum_required(VERSION 3.20)

if(NOT IS_DIRECTORY "${SOURCE_DIR}" OR NOT IS_DIRECTORY "${QT_HEADERS}/QtCore")
    message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<src> -DQT_HEADERS=<qt include root> -P ...")
endif()

# folder  | the folders it may include from        | the Qt modules it may include
set(rules
    "core|core|QtCore"
    "link|core link|QtCore QtSerialPort QtNetwork"
    "gui/form|core link gui/form|QtCore QtGui QtWidgets QtSerialPort"
    "gui/commands|core link gui/form gui/commands|QtCore QtGui QtWidgets QtSerialPort"
    "gui/window|core link gui win32 ui_|QtCore QtGui QtWidgets QtSerialPort"
    "app|core link gui app ui_|QtCore QtGui QtWidgets"
    "cli|core link cli|QtCore QtSerialPort"
    "win32|win32|"
)

# The Qt module that provides <header>, or "" for headers that are not Qt's.
function(qt_module_of header out)
    set(${out} "" PARENT_SCOPE)
    if(header MATCHES "^(Qt[A-Za-z]+)/")
        set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
        return()
    endif()
    # Qt's lower-case headers count too (<qglobal.h>, <qt_windows.h>).
    if(NOT header MATCHES "^[Qq]")
        return()
    endif()
    file(GLOB found LIST_DIRECTORIES false "${QT_HEADERS}/Qt*/${header}")
    if(found)
        list(GET found 0 first)
        get_filename_component(dir "${first}" DIRECTORY)
        get_filename_component(module "${dir}" NAME)
        set(${out} "${module}" PARENT_SCOPE)
    endif()
endfunction()

set(violations "")
set(checked 0)
foreach(rule IN LISTS rules)
    string(REPLACE "|" ";" columns "${rule}")
    list(GET columns 0 folder)
    list(GET columns 1 folders)
    list(GET columns 2 modules)
    separate_arguments(folders)
    separate_arguments(modules)

    file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    foreach(file IN LISTS files)
        math(EXPR checked "${checked} + 1")
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"].*" "\\1;\\2"
                   parsed "${line}")
            list(GET parsed 0 kind)
            list(GET parsed 1 header)
            if(kind STREQUAL "\"")
                set(allowed FALSE)
                foreach(from IN LISTS folders)
                    if(header MATCHES "^${from}")
                        set(allowed TRUE)
                    endif()
                endforeach()
                # A private header beside its own source file is the folder's own.
                get_filename_component(own_dir "${file}" DIRECTORY)
                if(NOT header MATCHES "/" AND EXISTS "${own_dir}/${header}")
                    set(allowed TRUE)
                endif()
                if(NOT allowed)
                    list(APPEND violations "${name}: \"${header}\" is not for ${folder}/")
                endif()
            else()
                qt_module_of("${header}" module)
                if(module AND NOT module IN_LIST modules)
                    list(APPEND violations "${name}: <${header}> is ${module}, not for ${folder}/")
                endif()
            endif()
        endforeach()
    endforeach()
endforeach()

if(checked EQUAL 0)
    message(FATAL_ERROR "no source files found under ${SOURCE_DIR}")
endif()
if(violations)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "includes against the direction of the libraries:\n  ${text}")
endif()
message(STATUS "${checked} files: every include within its library's reach")
