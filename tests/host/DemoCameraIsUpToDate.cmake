# Makes OUT from KEYS with `FXCAM make` and fails unless it equals SHIPPED, the
# camera file the default demo plays.
execute_process(COMMAND ${FXCAM} make ${KEYS} ${OUT} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fxcam make ${KEYS} failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${SHIPPED} RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "${SHIPPED} is not what fxcam makes from ${KEYS}; run fxcam make ${KEYS} ${SHIPPED}")
endif()
