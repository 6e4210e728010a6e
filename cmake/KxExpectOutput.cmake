# Runs PROGRAM (a test program) and passes only when it ends with exit code
# 0, its tests passed and nothing crashed, and its output holds a line that
# matches EXPECTED: for a program whose run must print a fault line, where a
# run that merely fails (a crash at the start, no display) must not pass.
# Its output is shown with "fault: " turned into "fault (expected): ", so
# that the line the run was meant to print fails no other check.
execute_process(COMMAND ${PROGRAM} OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
string(REPLACE "fault: " "fault (expected): " shown "${output}")
message("${shown}")
if(NOT result STREQUAL "0")
    message(FATAL_ERROR "${PROGRAM} ended with ${result}, not 0")
endif()
string(REGEX MATCH "${EXPECTED}" found "${output}")
if(NOT found)
    message(FATAL_ERROR "${PROGRAM} printed no line matching: ${EXPECTED}")
endif()
