# Runs a tool and checks its exit code and error text, so a bad argument has
# to end in a clear message and the given code, not in a crash.
# cmake -DTOOL=<program> -DARGUMENTS="a|b|c" -DEXIT=<code> -DMESSAGE=<regex> -P ExpectExit.cmake
string(REPLACE "|" ";" arguments "${ARGUMENTS}")
execute_process(COMMAND ${TOOL} ${arguments} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result STREQUAL "${EXIT}")
  message(FATAL_ERROR "exit ${result}, expected ${EXIT}\n${out}${err}")
endif()
if(NOT err MATCHES "${MESSAGE}")
  message(FATAL_ERROR "error text does not match '${MESSAGE}':\n${err}")
endif()
