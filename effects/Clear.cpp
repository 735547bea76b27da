#include "Clear.h"

#include <cmath>

namespace fx {
namespace {

constexpr ParameterBinding<Clear> kClearParameters[] = {
    kTStart<Clear>,           kTEnd<Clear>,          kPriority<Clear>,
    {"Screen", &Clear::Screen}, {"ZBuffer", &Clear::ZBuffer}, {"Red", &Clear::Red},
    {"Green", &Clear::Green}, {"Blue", &Clear::Blue},
};

std::uint32_t ChannelValue(std::uint32_t bits, float intensity) {
    // 2^bits - 1 as a 32-bit integer (a channel of 32 bits or more is all ones).
    const std::uint32_t maximum = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
    const float scaled = static_cast<float>(maximum) * intensity;
    // Truncated toward zero to a 32-bit integer, then used as 32 bits, so an
    // intensity outside 0..1 spills into other channels as it always has.
    // Products beyond the 32-bit range (and NaN) saturate: their conversion
    // would be undefined.
    if (std::isnan(scaled)) return 0;
    if (scaled >= 4294967296.0f) return 0xFFFFFFFFu;
    if (scaled >= 2147483648.0f) return static_cast<std::uint32_t>(scaled);
    if (scaled < -2147483648.0f) return 0x80000000u;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled));
}

std::uint32_t Shifted(std::uint32_t value, std::uint32_t shift) {
    return shift >= 32 ? 0 : value << shift;
}

}  // namespace

std::span<const ParameterBinding<Clear>> Clear::Parameters() { return kClearParameters; }

std::uint32_t PackDeviceColor(const DisplayInfo& display, float red, float green, float blue) {
    return Shifted(ChannelValue(display.redBits, red), display.redShift) |
           Shifted(ChannelValue(display.greenBits, green), display.greenShift) |
           Shifted(ChannelValue(display.blueBits, blue), display.blueShift);
}

void Clear::Prepare(SystemHandler* host) {
    DisplayInfo display{};
    host->QueryDisplay(&display, 0);
    deviceColor = PackDeviceColor(display, Red, Green, Blue);
}

void Clear::Render(SystemHandler* host, float, float) {
    if (Screen) host->SetRenderState(kStateClearColor, deviceColor);
    const std::uint32_t flags = (Screen ? kClearColor : 0) | (ZBuffer ? kClearDepth : 0);
    if (flags != 0) host->ClearBuffers(flags, -1, -1, -1, -1);
}

}  // namespace fx
