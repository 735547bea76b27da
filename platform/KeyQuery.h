// The keyboard query the module's debug keys use. On Windows it is the system's
// GetAsyncKeyState; elsewhere the engine stand-in answers it from the state
// that hosts and tests set with VorlamSetKeyState.
#pragma once

#include "plugin/Engine.h"
#include "plugin/KeyCodes.h"

#if defined(_WIN32)
#  include <windows.h>
#else
extern "C" {
// Bit 15 set while the key is down; 0 otherwise.
VORLAM_API short GetAsyncKeyState(int virtualKey);
}
#endif

namespace fx {

// True when `virtualKey` is down (or was pressed since the last query) and the
// engine lets keyboard input act.
inline bool DebugKeyActive(int virtualKey) {
    return GetAsyncKeyState(virtualKey) != 0 && VorlamInputEnabled() != 0;
}

}  // namespace fx
