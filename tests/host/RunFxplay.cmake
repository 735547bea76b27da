# Runs fxplay as a user would and checks what it says.
#   FXPLAY       the program
#   WORKDIR      where it runs (the repository: timelines name files from there)
#   ARGS         its arguments, |-separated
#   EXIT         expected exit: a status, or "nonzero"
#   STDERR       a regular expression standard error must match (optional)
#   STDOUT       a regular expression standard output must match (optional)
#   FILES        |-separated files that must exist afterwards, not empty (optional)
#   ABSENT       |-separated files that must not exist afterwards (optional;
#                removed first)
#   FAILING_FFMPEG  a folder: an ffmpeg that writes a little of its file,
#                reads a little of the frames and fails is put there, first
#                on the PATH (optional)
#   AUDIO        the length in seconds of the one audio stream that the first
#                of FILES must hold, within 0.05 s (optional; needs ffprobe)
#   GOLDEN       a file standard output must equal (optional); with
#                FX_UPDATE_GOLDEN=1 in the environment it is rewritten instead
string(REPLACE "|" ";" ARGS "${ARGS}")
if(DEFINED FILES)
  string(REPLACE "|" ";" stale "${FILES}")
  file(REMOVE ${stale})
endif()
if(DEFINED ABSENT)
  string(REPLACE "|" ";" ABSENT "${ABSENT}")
  file(REMOVE ${ABSENT})
endif()
if(DEFINED FAILING_FFMPEG)
  file(MAKE_DIRECTORY ${FAILING_FFMPEG})
  file(WRITE ${FAILING_FFMPEG}/ffmpeg [=[#!/bin/sh
for last; do :; done
printf 'partial' > "$last"
head -c 100000 > /dev/null
echo "ffmpeg: failing on purpose" >&2
exit 1
]=])
  file(CHMOD ${FAILING_FFMPEG}/ffmpeg PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(ENV{PATH} "${FAILING_FFMPEG}:$ENV{PATH}")
endif()
execute_process(COMMAND ${FXPLAY} ${ARGS} WORKING_DIRECTORY ${WORKDIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(EXIT STREQUAL "nonzero")
  if(result EQUAL 0)
    message(FATAL_ERROR "fxplay exited with 0 where it should fail:\n${err}")
  endif()
elseif(NOT result EQUAL EXIT)
  message(FATAL_ERROR "fxplay exited with ${result}, not ${EXIT}:\n${err}")
endif()
if(DEFINED STDOUT AND NOT out MATCHES "${STDOUT}")
  message(FATAL_ERROR "standard output does not match '${STDOUT}':\n${out}")
endif()
if(DEFINED STDERR AND NOT err MATCHES "${STDERR}")
  message(FATAL_ERROR "standard error does not match '${STDERR}':\n${err}")
endif()
if(DEFINED FILES)
  string(REPLACE "|" ";" FILES "${FILES}")
  foreach(file IN LISTS FILES)
    file(SIZE ${file} size)
    if(NOT size GREATER 0)
      message(FATAL_ERROR "fxplay did not write ${file}")
    endif()
  endforeach()
endif()
foreach(file IN LISTS ABSENT)
  if(EXISTS ${file})
    message(FATAL_ERROR "fxplay left ${file} behind")
  endif()
endforeach()
if(DEFINED AUDIO)
  list(GET FILES 0 media)
  execute_process(COMMAND ffprobe -v error -select_streams a -show_entries stream=duration -of csv=p=0 ${media}
                  OUTPUT_VARIABLE durations OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE probed)
  string(REPLACE "\n" ";" durations "${durations}")
  list(LENGTH durations streams)
  if(NOT probed EQUAL 0 OR NOT streams EQUAL 1)
    message(FATAL_ERROR "${media}: expected one audio stream, ffprobe says '${durations}'")
  endif()
  math(EXPR low_ms "${AUDIO} * 1000 - 50")
  math(EXPR high_ms "${AUDIO} * 1000 + 50")
  string(REGEX REPLACE "^([0-9]+)\\.([0-9][0-9][0-9]).*" "\\1\\2" ms "${durations}")
  if(ms LESS low_ms OR ms GREATER high_ms)
    message(FATAL_ERROR "${media}: the audio lasts ${durations} s, not ${AUDIO} s")
  endif()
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
