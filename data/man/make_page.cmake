# Writes one manual page with help2man from the program's --help and --version.
#
#   cmake -DHELP2MAN=<help2man> -DPROGRAM=<program> -DINCLUDE=<page.h2m> -DOUTPUT=<page.1>
#         -P make_page.cmake
#
# A program whose --help lists commands ("Commands:", then "  NAME  what it does") has each
# command's own --help added to the page, under COMMAND OPTIONS.

cmake_minimum_required(VERSION 3.20)

execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help failed (${rc})")
endif()

file(READ ${INCLUDE} include_text)
set(commands "")
if(help MATCHES "\nCommands:\n(([ ]+[^\n]+\n)+)")
    string(REGEX MATCHALL "\n  [a-z][a-z-]*" names "\n${CMAKE_MATCH_1}")
    foreach(name IN LISTS names)
        string(STRIP "${name}" name)
        list(APPEND commands ${name})
    endforeach()
endif()
if(commands)
    string(APPEND include_text "\n[COMMAND OPTIONS]\n")
    foreach(command IN LISTS commands)
        execute_process(COMMAND ${PROGRAM} ${command} --help OUTPUT_VARIABLE text
                        RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "${PROGRAM} ${command} --help failed (${rc})")
        endif()
        # Shown as it is printed: backslashes and leading dots or quotes kept from roff.
        string(REPLACE "\\" "\\e" text "${text}")
        string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
        string(APPEND include_text ".SS ${command}\n.nf\n${text}.fi\n")
    endforeach()
endif()
set(full_include ${OUTPUT}.h2m)
file(WRITE ${full_include} "${include_text}")

execute_process(
    COMMAND ${HELP2MAN} --no-info --section=1 --include=${full_include} --output=${OUTPUT}
            ${PROGRAM}
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "help2man failed for ${PROGRAM} (${rc})")
endif()
