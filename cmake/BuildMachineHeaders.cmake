# A cross build must not search the build machine's /usr/include (its C library
# headers would shadow the target's). Header-only libraries installed there are
# still usable: fx_build_machine_headers(<target> <folder>...) links just those
# folders of /usr/include into the build tree and makes <target> an interface
# target that adds them to the include path.
function(fx_build_machine_headers target)
  set(root ${CMAKE_BINARY_DIR}/build-machine-include)
  foreach(folder IN LISTS ARGN)
    if(NOT EXISTS /usr/include/${folder})
      message(FATAL_ERROR "/usr/include/${folder} is missing: install its Debian package")
    endif()
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK /usr/include/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  add_library(${target} INTERFACE IMPORTED)
  target_include_directories(${target} SYSTEM INTERFACE ${root})
endfunction()
