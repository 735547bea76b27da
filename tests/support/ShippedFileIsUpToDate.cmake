# Runs TOOL with ARGS (a list ending in OUT) and fails unless OUT equals
# SHIPPED, a generated file kept in the repository.
execute_process(COMMAND ${TOOL} ${ARGS} RESULT_VARIABLE rc OUTPUT_QUIET)
list(JOIN ARGS " " shown)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TOOL} ${shown} failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${SHIPPED} RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "${SHIPPED} is not what `${TOOL} ${shown}` makes; run that with ${SHIPPED} as its output")
endif()
