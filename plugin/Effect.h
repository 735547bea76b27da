// The interface through which the host drives every effect instance.
//
// Calling order for one instance: the descriptor's factory; SetParameter with
// "SystemHandler" (object = the host's SystemHandler) and with every parameter;
// Init; Prepare (again whenever parameters changed); Render once per frame
// while the effect is active; Close; destruction through the virtual
// destructor, which returns the memory to the module's allocator.
//
// Parameters travel as text by name: floats "%f" both ways (six decimals when
// written), whole numbers read with "%f" and truncated, booleans "true" /
// "false" (any other text read with "%d", non-zero meaning true). Names are
// compared exactly, case included; unknown names are ignored.
//
// Threading: every operation of every instance is called from the host's one
// rendering thread; effects share module-wide working storage.
//
// Reference for host authors: docs/hosting.md.
#pragma once

#include <string>

#include "SystemHandler.h"

namespace fx {

// A parameter value, in both directions. Pointer-valued parameters ("Camera",
// "Client", "CamReader", "SystemHandler") travel in `object`, never in `text`.
struct ParameterValue {
    std::string text;
    void* object = nullptr;
};

class Effect {
public:
    // Slot 0: the instance's name; valid for the life of the module.
    virtual const char* GetName() = 0;
    // Slot 1: once, after the parameters are set; acquires host resources.
    virtual void Init(SystemHandler* host) = 0;
    // Slot 2: before the first Render, and again whenever parameters changed.
    virtual void Prepare(SystemHandler* host) = 0;
    // Slot 3: once per frame. `time` is the host's time line in seconds;
    // `phase` = (time - TStart) / (TEnd - TStart), 0 at TStart and 1 at TEnd.
    virtual void Render(SystemHandler* host, float time, float phase) = 0;
    // Slot 4: once at the end; releases host resources.
    virtual void Close(SystemHandler* host) = 0;
    // Slot 5: sets the parameter `name` (NUL-terminated). The value is the
    // effect's own copy. Valid at any time between creation and destruction.
    virtual void SetParameter(const char* /*name*/, ParameterValue /*value*/) {}
    // Slot 6: writes the parameter `name` into the caller's record: `text` is
    // replaced for text-valued keys, only `object` is written for object keys.
    // An unknown name leaves the record untouched.
    virtual void GetParameter(const char* /*name*/, ParameterValue* /*value*/) {}
    // Slot 7.
    virtual ~Effect() = default;
};

}  // namespace fx
