/*
 * Binds the parameter names to the fields, reads the screen size once at Init, and on each Render
 * draws the text at X and Y scaled to pixels, in a grey that follows the phase.
 */
#include "TextWrite.h"

#include "plugin/Truncate.h"

namespace fx {
namespace {

constexpr ParameterBinding<TextWrite> kTextWriteParameters[] = {
    kTStart<TextWrite>, kTEnd<TextWrite>, kPriority<TextWrite>,
    {"Text", &TextWrite::Text}, {"X", &TextWrite::X}, {"Y", &TextWrite::Y},
};

}  // namespace

std::span<const ParameterBinding<TextWrite>> TextWrite::Parameters() {
    return kTextWriteParameters;
}

std::uint32_t TextFadeColor(float phase) {
    float fade = 1.0f;
    if (phase < 0.1f) {
        // At phase 0.05 the fade is 0.5, and 255 · 0.5 = 127.5 truncates to 127, giving 0x7F7F7F.
        fade = 10.0f * phase;
    } else if (phase > 0.9f) {
        fade = 10.0f * (1.0f - phase);
    }
    const std::uint32_t grey = static_cast<std::uint32_t>(TruncateToInt(255.0f * fade)) & 255u;
    // The same grey byte is placed in each of the three low bytes.
    return grey + grey * 256u + grey * 65536u;
}

void TextWrite::Init(SystemHandler* host) {
    DisplayInfo display{};
    host->QueryDisplay(&display, 0);
    // Render scales by these sizes, so until Init runs they are 0 and the text is drawn at (0, 0).
    screenWidth = static_cast<float>(display.width);
    screenHeight = static_cast<float>(display.height);
}

void TextWrite::Render(SystemHandler* host, float, float phase) {
    // The text is an argument, never the format: a '%' in it is drawn as is.
    host->DrawText(TruncateToInt(screenWidth * X), TruncateToInt(screenHeight * Y),
                   TextFadeColor(phase), "%s", Text.data());
}

}  // namespace fx
