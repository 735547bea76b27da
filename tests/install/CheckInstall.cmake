# Installs the build into a scratch prefix as a host author would get it, then
# checks the package from the outside:
#   - every installed header compiles alone as C++17 without a warning, with
#     only PREFIX/include on the include path (#include <fx/...>);
#   - a host built with -D_GLIBCXX_USE_CXX11_ABI=0 is stopped by the headers,
#     unless it defines FX_ALLOW_FOREIGN_RUNTIME;
#   - find_package(fx MAJOR.0) is met and find_package(fx MAJOR+1.0) is not;
#   - the install stands alone under PREFIX/share/fx: the reference's relative
#     links resolve there, and every texture the installed mesh names is there;
#   - the example host, from PREFIX/share/fx/examples/minimal-host, finds the
#     package beside it, builds, and runs in PREFIX/share/fx reading the mesh,
#     its textures and the camera file: as C++20, as C++17, and under
#     AddressSanitizer + UBSan with the installed LeakSanitizer suppression.
# Arguments: BUILD (the build tree), SOURCE (the repository), WORK (scratch
# folder), CXX (the compiler).
set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})

# Runs a command in ${directory} (the repository unless set); fails the check
# on a non-zero exit.
set(directory ${SOURCE})
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${directory}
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

# A host built for another standard-library ABI is stopped by the headers,
# naming the cause and the macro that lets a host author go on.
execute_process(COMMAND ${CXX} -std=c++17 -D_GLIBCXX_USE_CXX11_ABI=0 -fsyntax-only -I${prefix}/include
    -include fx/Effect.h -x c++ /dev/null RESULT_VARIABLE status ERROR_VARIABLE err)
if(status EQUAL 0 OR NOT err MATCHES "_GLIBCXX_USE_CXX11_ABI=0.*FX_ALLOW_FOREIGN_RUNTIME")
  message(FATAL_ERROR "a host built with the old string ABI was not stopped by the headers:\n${err}")
endif()
run(${CXX} -std=c++17 -D_GLIBCXX_USE_CXX11_ABI=0 -DFX_ALLOW_FOREIGN_RUNTIME -fsyntax-only -I${prefix}/include
    -include fx/Effect.h -x c++ /dev/null)

# The package's version is the contract's: a request for the same major
# version and an older or equal minor one is met, another major is not.
file(STRINGS ${SOURCE}/plugin/ContractVersion.h contract REGEX "^#define FX_CONTRACT_VERSION_MAJOR ")
string(REGEX REPLACE ".* ([0-9]+)$" "\\1" major "${contract}")
math(EXPR next "${major} + 1")
set(consumer ${WORK}/consumer)
file(WRITE ${consumer}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)\nproject(consumer CXX)\n"
     "find_package(fx \${WANTED} REQUIRED)\nmessage(STATUS \"fx \${fx_VERSION}\")\n")
foreach(case "${major}.0;0" "${next}.0;1")
  list(GET case 0 wanted)
  list(GET case 1 refused)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${consumer} -B ${consumer}/build-${wanted} -DWANTED=${wanted}
    -DCMAKE_PREFIX_PATH=${prefix} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(refused AND status EQUAL 0)
    message(FATAL_ERROR "find_package(fx ${wanted}) was met:\n${out}")
  elseif(NOT refused AND NOT status EQUAL 0)
    message(FATAL_ERROR "find_package(fx ${wanted}) was not met:\n${out}\n${err}")
  endif()
endforeach()

# The share folder mirrors the repository, so the reference's links to the
# example resolve where it is installed.
set(share ${prefix}/share/fx)
file(READ ${share}/docs/hosting.md reference)
string(REGEX MATCHALL "\\]\\(\\.\\.?/[^)#]+" links "${reference}")
if(NOT links)
  message(FATAL_ERROR "no relative link found in the installed reference")
endif()
string(REPLACE "](" "" links "${links}")  # a ']' would keep the list from splitting
foreach(target ${links})
  if(NOT EXISTS ${share}/docs/${target})
    message(FATAL_ERROR "the installed reference links to ${target}, which is not installed")
  endif()
endforeach()
file(STRINGS ${share}/dat/cara.imh named REGEX "^Texture: ")
foreach(line ${named})
  string(REGEX REPLACE "^Texture: \"(.*)\"$" "\\1" texture "${line}")
  if(NOT EXISTS ${share}/${texture})
    message(FATAL_ERROR "the installed mesh names ${texture}, which is not installed")
  endif()
endforeach()

set(warnings "-Wall -Wextra -Wpedantic -Wshadow")
set(sanitize "-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer")
foreach(variant "c++20;-DCMAKE_CXX_STANDARD=20;-DCMAKE_CXX_FLAGS=${warnings}"
                "c++17;-DCMAKE_CXX_STANDARD=17;-DCMAKE_CXX_FLAGS=${warnings}"
                "asan;-DCMAKE_CXX_STANDARD=20;-DCMAKE_CXX_FLAGS=${warnings} ${sanitize}")
  list(POP_FRONT variant name)
  set(build ${WORK}/example-${name})
  run(${CMAKE_COMMAND} -S ${share}/examples/minimal-host -B ${build}
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_EXTENSIONS=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
      ${variant})
  run(${CMAKE_COMMAND} --build ${build})
  set(directory ${share})
  run(${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
      LSAN_OPTIONS=suppressions=${share}/examples/minimal-host/lsan.supp
      UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
      ${build}/minimal-host)
  set(directory ${SOURCE})
  message(STATUS "example host (${name}):\n${out}")
  if(out MATCHES "Can't load" OR NOT out MATCHES "texture [0-9]+: dat/cara.tga")
    message(FATAL_ERROR "the example host did not read the installed files:\n${out}")
  endif()
endforeach()
