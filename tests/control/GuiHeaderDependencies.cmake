# Lists the project headers that each given header pulls in, through the
# compiler's own dependency output (-MM), and fails when any of them lies
# under src/net or src/protocol: the GUI includes these headers, and nothing
# it includes may reach the network or the wire protocol.
#
#   cmake -DCOMPILER=... -DSOURCE_DIR=... -DHEADERS=a.h|b.h
#         -DINCLUDES=dir|dir -DDEFINES=X|Y=1 -P GuiHeaderDependencies.cmake
string(REPLACE "|" ";" headers "${HEADERS}")
string(REPLACE "|" ";" includes "${INCLUDES}")
string(REPLACE "|" ";" defines "${DEFINES}")
set(flags -std=c++17 -fPIC -MM -x c++)
foreach(dir ${includes})
    list(APPEND flags "-I${dir}")
endforeach()
foreach(define ${defines})
    list(APPEND flags "-D${define}")
endforeach()

set(failed "")
foreach(header ${headers})
    execute_process(
        COMMAND ${COMPILER} ${flags} ${SOURCE_DIR}/src/${header}
        OUTPUT_VARIABLE rule
        ERROR_VARIABLE errors
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${header}: the compiler could not list its dependencies:\n${errors}")
    endif()
    # The rule is "target: dep dep \ ..." over several lines.
    string(REGEX REPLACE "^[^:]*:" "" rule "${rule}")
    string(REPLACE "\\\n" " " rule "${rule}")
    string(REGEX REPLACE "[ \t\r\n]+" ";" deps "${rule}")
    set(own "")
    foreach(dep ${deps})
        if(dep STREQUAL "")
            continue()
        endif()
        get_filename_component(dep "${dep}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
        string(FIND "${dep}" "${SOURCE_DIR}/src/" at)
        if(NOT at EQUAL 0)
            continue()
        endif()
        file(RELATIVE_PATH relative "${SOURCE_DIR}/src" "${dep}")
        list(APPEND own "${relative}")
        if(relative MATCHES "^(net|protocol)/")
            list(APPEND failed "${header} -> ${relative}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES own)
    list(JOIN own " " ownText)
    message(STATUS "${header}: ${ownText}")
endforeach()

if(failed)
    list(JOIN failed "\n  " failedText)
    message(FATAL_ERROR "Headers the GUI includes reach the network or the wire protocol:\n  ${failedText}")
endif()
