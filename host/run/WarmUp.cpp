/*
 * Turns the warm-up option's text into a WarmUp, finds the first frame drawn before a wanted one,
 * and names the setting for display.
 */
#include "WarmUp.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "host/model/Text.h"

namespace fxhost {

WarmUp WarmUp::Parse(const std::string& text) {
    if (text == "all") return All();
    double seconds = 0;
    std::size_t used = 0;
    try {
        seconds = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // Rejects empty text, trailing characters such as "2s", and inf or nan, which stod accepts.
    if (used == 0 || used != text.size() || !std::isfinite(seconds))
        throw std::invalid_argument("'" + text + "' is neither a number of seconds nor all");
    if (seconds < 0) throw std::invalid_argument("'" + text + "' is negative; give 0 or more seconds, or all");
    return {seconds};
}

int WarmUp::FirstDrawn(int wanted, double fps) const {
    if (DrawsAll() || wanted <= 0) return 0;
    // A hair below a whole number of frames counts as that number (2 s at 25 fps is 50 frames).
    const double frames = std::ceil(seconds * fps - 1e-9);
    // At 2 s and 25 fps frames is 50: wanted 80 is drawn from frame 30, wanted 40 from frame 0.
    return frames >= wanted ? 0 : wanted - static_cast<int>(frames);
}

std::string WarmUp::Label() const {
    if (DrawsAll()) return "every frame drawn";
    return Printf("warm-up %g s", seconds);
}

}  // namespace fxhost
