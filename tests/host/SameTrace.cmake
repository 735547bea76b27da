# Runs fxplay on two timelines with the same arguments and checks that both
# succeed and print the very same output.
#   FXPLAY   the program
#   WORKDIR  where it runs (the repository)
#   FIRST, SECOND  the timelines
#   ARGS     further arguments, |-separated
string(REPLACE "|" ";" ARGS "${ARGS}")
foreach(timeline IN ITEMS FIRST SECOND)
  execute_process(COMMAND ${FXPLAY} ${${timeline}} ${ARGS} WORKING_DIRECTORY ${WORKDIR}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out_${timeline} ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "fxplay ${${timeline}} exited with ${result}:\n${err}")
  endif()
endforeach()
if(NOT out_FIRST STREQUAL out_SECOND)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/first.txt "${out_FIRST}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/second.txt "${out_SECOND}")
  message(FATAL_ERROR "${FIRST} and ${SECOND} run otherwise; see first.txt and second.txt in the test's folder")
endif()
