// The version of the contract headers, for hosts that must build against more
// than one. The major number changes with anything a compiled host relies on
// (virtual-table slots, record layouts, exported names, meanings of values);
// the minor number with additions that leave compiled hosts working (new
// constants, typedefs, documentation). Every contract header includes this.
//
// Reference for host authors: docs/hosting.md.
#pragma once

// Host and module share std::string and std::vector across the contract, so
// both must be built against one standard library with one layout. A host
// built otherwise compiles and links, then crashes at its first parameter; it
// is stopped here instead. A host author who knows better (the module itself
// rebuilt the same way) defines FX_ALLOW_FOREIGN_RUNTIME.
#include <cstddef>  // defines what the checks below read
#if !defined(FX_ALLOW_FOREIGN_RUNTIME)
#  if defined(__GLIBCXX__) && defined(_GLIBCXX_USE_CXX11_ABI) && !_GLIBCXX_USE_CXX11_ABI
#    error "fx: built with _GLIBCXX_USE_CXX11_ABI=0, but the module uses libstdc++'s new std::string; see 'One C++ runtime' in docs/hosting.md (define FX_ALLOW_FOREIGN_RUNTIME to build anyway)"
#  endif
#  if defined(_GLIBCXX_DEBUG)
#    error "fx: built with _GLIBCXX_DEBUG, whose std::vector and std::string the module does not share; see 'One C++ runtime' in docs/hosting.md (define FX_ALLOW_FOREIGN_RUNTIME to build anyway)"
#  endif
#  if defined(_LIBCPP_VERSION) && defined(__linux__)
#    error "fx: built against libc++, but the module on Linux uses libstdc++; see 'One C++ runtime' in docs/hosting.md (define FX_ALLOW_FOREIGN_RUNTIME to build anyway)"
#  endif
#  if defined(_WIN32) && !defined(__MINGW32__)
#    error "fx: the Windows module's records are MinGW-w64 libstdc++ records; build the host with that compiler, see 'One C++ runtime' in docs/hosting.md (define FX_ALLOW_FOREIGN_RUNTIME to build anyway)"
#  endif
#endif

#define FX_CONTRACT_VERSION_MAJOR 1
#define FX_CONTRACT_VERSION_MINOR 1
// One number for #if: major * 100 + minor.
#define FX_CONTRACT_VERSION (FX_CONTRACT_VERSION_MAJOR * 100 + FX_CONTRACT_VERSION_MINOR)
