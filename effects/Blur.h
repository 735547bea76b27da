// Feedback blur: the previous frame, kept in a texture, is drawn over the new
// one as a translucent quad reaching Zoom pixels beyond every screen edge, then
// the finished frame is copied into the texture again. The strength fades in
// over the first fifth of the interval and out over the last fifth.
#pragma once

#include <cstdint>

#include "ScreenClipper.h"
#include "plugin/EffectBase.h"

namespace fx {

class Blur final : public TableEffect<Blur> {
public:
    static std::span<const ParameterBinding<Blur>> Parameters();

    const char* GetName() override { return "Blur"; }
    void Init(SystemHandler* host) override;
    void Prepare(SystemHandler*) override {}
    void Render(SystemHandler* host, float time, float phase) override;
    void Close(SystemHandler* host) override;

    TextureHandle texture = 0;  // created by Init with the XRes x YRes of that moment
    std::int32_t XRes = 256;    // texels
    std::int32_t YRes = 256;    // texels
    float Alpha = 0.8f;         // opacity at full strength
    float Zoom = 50.0f;         // pixels beyond each screen edge
    SystemHandler* host = nullptr;  // where failures are reported

private:
    ScreenClipper clipper_;
};

// The quad's opacity at `phase` for a full-strength `alpha`.
float BlurOpacity(float phase, float alpha);

}  // namespace fx
