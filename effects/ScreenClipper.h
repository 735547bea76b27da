// Clips a polygon of screen vertices to a rectangle, one edge at a time
// (Sutherland and Hodgman, "Reentrant polygon clipping", CACM 1974).
//
// The clipper works in two module-wide lists of kCapacity vertices, used in
// turn, so a clip allocates nothing; its result stays valid until the next
// clip by any instance. Single-threaded, like every effect operation.
#pragma once

#include <cstddef>

#include "plugin/SystemHandler.h"

namespace fx {

class ScreenClipper {
public:
    static constexpr std::size_t kCapacity = 30;

    struct Result {
        const ScreenVertex* vertices;
        int count;
    };

    // The rectangle from (x0, y0) to (x1, y1); a point on an edge is outside.
    // Also turns both interpolation switches on.
    void SetRectangle(float x0, float y0, float x1, float y1);

    // Clips `count` vertices (at most kCapacity are read). The result lies in
    // the module-wide lists. A convex n-gon gives at most n + 4 vertices; a
    // list that would grow past kCapacity is cut there.
    Result Clip(const ScreenVertex* vertices, int count) const;

    bool interpolateColor = true;     // r, g, b, a of crossing vertices
    bool interpolateTexture = true;   // u, v of crossing vertices

private:
    // Edge lines (a, b, c): (x, y) is inside when a*x + b*y + c > 0.
    struct Edge {
        float a, b, c;
    };
    Edge edges_[4] = {};
};

}  // namespace fx
