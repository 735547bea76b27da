# A timeline's tracks through a sync editor's file and back keep every key:
# fxtrack export, then import into a copy, and the copy runs call for call as
# the timeline does; exported again, it gives the same file.
#   FXTRACK, FXPLAY  the programs
#   WORKDIR          where they run (the repository)
#   TIMELINE         the timeline (its keys on rows)
#   WORK             a scratch folder
#   SECOND           instead of a round trip: a timeline that must run as TIMELINE does
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE result OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} exited with ${result}:\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()
if(SECOND)
  set(after ${SECOND})
else()
  set(after ${WORK}/round.toml)
  file(COPY_FILE ${TIMELINE} ${after})
  run(${FXTRACK} export ${after} ${WORK}/first.rocket)
  run(${FXTRACK} import ${WORK}/first.rocket ${after})
  run(${FXTRACK} export ${after} ${WORK}/second.rocket)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/first.rocket ${WORK}/second.rocket
                  RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "exported again, the tracks differ: ${WORK}/first.rocket, ${WORK}/second.rocket")
  endif()
endif()
run(${FXPLAY} ${TIMELINE} --backend trace)
set(before "${out}")
run(${FXPLAY} ${after} --backend trace)
if(NOT before STREQUAL out)
  file(WRITE ${WORK}/before.txt "${before}")
  file(WRITE ${WORK}/after.txt "${out}")
  message(FATAL_ERROR "${after} runs otherwise than ${TIMELINE}: ${WORK}/before.txt, ${WORK}/after.txt")
endif()
