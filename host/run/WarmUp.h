// How much of the stretch before a wanted frame is drawn. The frames before
// the warm-up are passed (every call made, nothing rasterised); drawing the
// last seconds rebuilds the pixels that frames take from earlier ones
// (feedback trails), so a few seconds are enough for the picture to settle.
#pragma once

#include <limits>
#include <string>

namespace fxhost {

struct WarmUp {
    static constexpr double kDefaultSeconds = 2;

    // Seconds drawn before the wanted frame; infinity: every frame is drawn.
    double seconds = kDefaultSeconds;

    static WarmUp All() { return {std::numeric_limits<double>::infinity()}; }
    bool DrawsAll() const { return seconds == std::numeric_limits<double>::infinity(); }
    // "all" or a number of seconds, 0 or more. Throws std::invalid_argument
    // with the reason (the caller names the option).
    static WarmUp Parse(const std::string& text);
    // The first frame drawn for frame `wanted` at `fps` frames a second: the
    // warm-up rounded up to whole frames, never before frame 0.
    int FirstDrawn(int wanted, double fps) const;
    // "warm-up 2 s", "warm-up 0.5 s"; "every frame drawn" for all.
    std::string Label() const;
};

}  // namespace fxhost
