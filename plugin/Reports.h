// Failure reports of the effects: fixed texts sent through SystemHandler::Message
// (slot 0), in the Windows-1252 code page, and who receives them.
#pragma once

#include "SystemHandler.h"

namespace fx {

// No CamReader, or no camera given to the viewer. 0xBF is the inverted question mark.
inline constexpr char kNoCameraReport[] = "\xBF" "Donde esta la camara?";

// Reports go to the host given as "SystemHandler"; when the host never gave
// one, to the host of the current call, so a report always has a receiver.
inline SystemHandler* Reporter(SystemHandler* systemHandler, SystemHandler* callHost) {
    return systemHandler != nullptr ? systemHandler : callHost;
}

}  // namespace fx
