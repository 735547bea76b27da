// Symbol visibility for the module's two entry points. Everything else in the
// module is built with hidden visibility and never reaches the host.
//
// Reference for host authors: docs/hosting.md.
#pragma once

#include "ContractVersion.h"

#if defined(_WIN32)
#  if defined(FX_BUILDING_MODULE)
#    define FX_EXPORT __declspec(dllexport)
#  else
#    define FX_EXPORT __declspec(dllimport)
#  endif
#else
#  define FX_EXPORT __attribute__((visibility("default")))
#endif
