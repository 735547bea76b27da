// Clears the colour buffer, the depth buffer or both, every frame. The colour
// is turned into the display's pixel layout once per Prepare.
#pragma once

#include <cstdint>

#include "plugin/EffectBase.h"

namespace fx {

class Clear final : public TableEffect<Clear> {
public:
    static std::span<const ParameterBinding<Clear>> Parameters();

    const char* GetName() override { return "Clear"; }
    void Init(SystemHandler*) override {}
    void Prepare(SystemHandler* host) override;
    void Render(SystemHandler* host, float time, float phase) override;
    void Close(SystemHandler*) override {}

    bool Screen = false;
    bool ZBuffer = false;
    float Red = 0;    // intensities 0..1, used unclamped
    float Green = 0;
    float Blue = 0;
    std::uint32_t deviceColor = 0;  // Red/Green/Blue in the display's pixel layout
};

// The colour (red, green, blue) packed into the pixel layout of `display`: each
// channel's maximum times its intensity, truncated, shifted into place.
std::uint32_t PackDeviceColor(const DisplayInfo& display, float red, float green, float blue);

}  // namespace fx
