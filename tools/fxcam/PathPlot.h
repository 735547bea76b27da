// A picture of a camera path for checking it before rendering: seen from above
// (left: x across, z up the picture) and from the side (right: x across, y up),
// in the host's axes and at one scale, with the path, the direction of view
// every second, the start and the keys.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "camera/CameraFile.h"
#include "plugin/Engine.h"

namespace fx::tools {

struct PlotPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // top row first
};

inline constexpr std::uint8_t kPlotKeyColour[3] = {210, 30, 30};

// Where a point of the host's axes lands in each view of a picture.
class PlotLayout {
public:
    // Fits `points` into the two views of a width x height picture.
    PlotLayout(std::span<const Point3> points, int width, int height);
    // Pixel (x, y) of `p` in the top view (0) or the side view (1).
    std::array<float, 2> ToPixel(int view, const Point3& p) const;

private:
    float scale_ = 1;                  // pixels per world unit, both views
    float centreX_ = 0;                // world x at each view's centre
    std::array<float, 2> centreV_{};   // world z (top) and y (side) at the view's centre
    float halfWidth_ = 0, halfHeight_ = 0;
};

// Plots `frames` sampled at `hz`; `keyTimes` (seconds) are marked as keys.
PlotPicture PlotCameraPath(std::span<const CameraFrame> frames, double hz, std::span<const double> keyTimes,
                           int width, int height);

// Writes the picture as PNG; false when it cannot be written.
bool WritePlot(const std::string& fileName, const PlotPicture& picture);

}  // namespace fx::tools
