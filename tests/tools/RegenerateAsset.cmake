# Makes OUT from SOURCE with `TOOL from-obj` and fails unless it equals SHIPPED.
execute_process(COMMAND ${TOOL} from-obj ${SOURCE} ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fxmesh from-obj failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${SHIPPED} RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "${SHIPPED} is not what fxmesh makes from ${SOURCE}; run fxmesh from-obj")
endif()
