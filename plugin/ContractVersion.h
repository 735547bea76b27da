// The version of the contract headers, for hosts that must build against more
// than one. The major number changes with anything a compiled host relies on
// (virtual-table slots, record layouts, exported names, meanings of values);
// the minor number with additions that leave compiled hosts working (new
// constants, typedefs, documentation). Every contract header includes this.
//
// Reference for host authors: docs/hosting.md.
#pragma once

#define FX_CONTRACT_VERSION_MAJOR 1
#define FX_CONTRACT_VERSION_MINOR 1
// One number for #if: major * 100 + minor.
#define FX_CONTRACT_VERSION (FX_CONTRACT_VERSION_MAJOR * 100 + FX_CONTRACT_VERSION_MINOR)
