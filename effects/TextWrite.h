// Writes one line of text at a position given as fractions of the screen,
// fading in from black over the first tenth of its interval and out over the
// last tenth. Its descriptor is "TextWrite"; the instance calls itself "TextOut".
#pragma once

#include <cstdint>

#include "plugin/EffectBase.h"

namespace fx {

class TextWrite final : public TableEffect<TextWrite> {
public:
    static std::span<const ParameterBinding<TextWrite>> Parameters();

    const char* GetName() override { return "TextOut"; }
    void Init(SystemHandler* host) override;
    void Prepare(SystemHandler*) override {}
    void Render(SystemHandler* host, float time, float phase) override;
    void Close(SystemHandler*) override {}

    float X = 0;  // fraction of the screen width, 0 left
    float Y = 0;  // fraction of the screen height, 0 top
    float screenWidth = 0;   // pixels, read at Init
    float screenHeight = 0;  // pixels, read at Init
    TextField Text{};
};

// The text colour at `phase`: grey 0x00GGGGGG of the fade.
std::uint32_t TextFadeColor(float phase);

}  // namespace fx
