# One shaken frame of a timeline drawn by fxplay with the noise started at
# different places:
#   - twice with the timeline's noise (none given: 1), the user's FX_NOISE_SEED
#     different each time: byte for byte the same output;
#   - with noise = 2: another output;
#   - with noise = "clock" while the user's FX_NOISE_SEED says 2: not the output
#     of noise 2, since the run must leave the start to the module (its clock,
#     never 2).
#   FXPLAY    the program
#   WORKDIR   where it runs (the repository: timelines name files from there)
#   TIMELINE  a timeline with camera noise and no noise key, relative to WORKDIR
#   WORK      scratch folder for the timeline variants and outputs
#   ARGS      fxplay's arguments after the timeline, |-separated; @OUT@ stands
#             for a picture file, else standard output is compared
string(REPLACE "|" ";" ARGS "${ARGS}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(READ ${WORKDIR}/${TIMELINE} text)
if(NOT text MATCHES "\n\\[timeline\\]\n" OR text MATCHES "\nnoise *=")
  message(FATAL_ERROR "${TIMELINE} needs a [timeline] table without a noise key")
endif()
foreach(start 2 "\"clock\"")
  string(REPLACE "\n[timeline]\n" "\n[timeline]\nnoise = ${start}\n" variant "${text}")
  string(REPLACE "\"" "" name "noise_${start}")
  file(WRITE ${WORK}/${name}.toml "${variant}")
endforeach()

# run NAME TIMELINE USER_SEED: the output of one run, in ${NAME}
function(run name timeline user_seed)
  set(out ${WORK}/${name}.png)
  string(REPLACE "@OUT@" "${out}" arguments "${ARGS}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env FX_NOISE_SEED=${user_seed} ${FXPLAY} ${timeline} ${arguments}
                  WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE result OUTPUT_VARIABLE stdout ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "fxplay ${timeline} exited with ${result}:\n${err}")
  endif()
  if(ARGS MATCHES "@OUT@")
    file(READ ${out} stdout HEX)
  endif()
  set(${name} "${stdout}" PARENT_SCOPE)
endfunction()

run(first ${TIMELINE} 11)
run(second ${TIMELINE} 22)
run(two ${WORK}/noise_2.toml 11)
run(clock ${WORK}/noise_clock.toml 2)
if(first STREQUAL "")
  message(FATAL_ERROR "fxplay printed or wrote nothing")
endif()
if(NOT first STREQUAL second)
  message(FATAL_ERROR "two runs of noise 1 differ: the user's FX_NOISE_SEED or the clock counted")
endif()
if(first STREQUAL two)
  message(FATAL_ERROR "noise 1 and 2 give the same frame: the key does not reach the module")
endif()
if(clock STREQUAL two)
  message(FATAL_ERROR "noise = \"clock\" drew with the user's FX_NOISE_SEED=2 instead of the clock")
endif()
