# Installs the build into a scratch prefix as a host author would get it, then
# checks the package from the outside:
#   - every installed header compiles alone as C++17 without a warning, with
#     only PREFIX/include on the include path (#include <fx/...>);
#   - the example host (examples/minimal-host) configures with find_package(fx),
#     builds and runs: as C++20, as C++17, and under AddressSanitizer + UBSan
#     with the LeakSanitizer suppression that docs/hosting.md documents.
# Arguments: BUILD (the build tree), SOURCE (the repository), WORK (scratch
# folder), CXX (the compiler).
set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${SOURCE}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed (${status}):\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})

file(GLOB headers RELATIVE ${prefix}/include ${prefix}/include/fx/*.h)
list(LENGTH headers count)
if(count LESS 9)
  message(FATAL_ERROR "only ${count} headers installed: ${headers}")
endif()
foreach(header ${headers})
  run(${CXX} -std=c++17 -Wall -Wextra -Wpedantic -Wshadow -Werror -fsyntax-only
      -I${prefix}/include -include ${header} -x c++ /dev/null)
endforeach()

set(warnings "-Wall -Wextra -Wpedantic -Wshadow")
set(sanitize "-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer")
foreach(variant "c++20;-DCMAKE_CXX_STANDARD=20;-DCMAKE_CXX_FLAGS=${warnings}"
                "c++17;-DCMAKE_CXX_STANDARD=17;-DCMAKE_CXX_FLAGS=${warnings}"
                "asan;-DCMAKE_CXX_STANDARD=20;-DCMAKE_CXX_FLAGS=${warnings} ${sanitize}")
  list(POP_FRONT variant name)
  set(build ${WORK}/example-${name})
  run(${CMAKE_COMMAND} -S ${SOURCE}/examples/minimal-host -B ${build} -DCMAKE_PREFIX_PATH=${prefix}
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_EXTENSIONS=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
      ${variant})
  run(${CMAKE_COMMAND} --build ${build})
  # From the repository, so the viewer finds dat/cara.imh and its textures.
  run(${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
      LSAN_OPTIONS=suppressions=${SOURCE}/examples/minimal-host/lsan.supp
      UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
      ${build}/minimal-host)
  message(STATUS "example host (${name}):\n${out}")
endforeach()
