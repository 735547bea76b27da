# Runs fxplay as a user would and checks what it says.
#   FXPLAY       the program
#   WORKDIR      where it runs (the repository: timelines name files from there)
#   ARGS         its arguments, |-separated
#   EXIT         expected exit: "0" or "nonzero"
#   STDERR       a regular expression standard error must match (optional)
#   GOLDEN       a file standard output must equal (optional); with
#                FX_UPDATE_GOLDEN=1 in the environment it is rewritten instead
string(REPLACE "|" ";" ARGS "${ARGS}")
execute_process(COMMAND ${FXPLAY} ${ARGS} WORKING_DIRECTORY ${WORKDIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(EXIT STREQUAL "0" AND NOT result EQUAL 0)
  message(FATAL_ERROR "fxplay exited with ${result}:\n${err}")
elseif(EXIT STREQUAL "nonzero" AND result EQUAL 0)
  message(FATAL_ERROR "fxplay exited with 0 where it should fail:\n${err}")
endif()
if(DEFINED STDERR AND NOT err MATCHES "${STDERR}")
  message(FATAL_ERROR "standard error does not match '${STDERR}':\n${err}")
endif()
if(DEFINED GOLDEN)
  if("$ENV{FX_UPDATE_GOLDEN}" STREQUAL "1")
    file(WRITE ${GOLDEN} "${out}")
  else()
    file(READ ${GOLDEN} expected)
    if(NOT out STREQUAL expected)
      file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/actual_trace.txt "${out}")
      message(FATAL_ERROR "output differs from ${GOLDEN}; see actual_trace.txt in the test's folder")
    endif()
  endif()
endif()
