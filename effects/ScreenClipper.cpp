/*
 * Each edge clips the polygon in turn, so the vertices the clipper keeps are inside all four
 * edges. One edge's output is the next edge's input. The two lists swap roles after every edge,
 * and Clip writes nothing to the clipper itself.
 */
#include "ScreenClipper.h"

#include <algorithm>

namespace fx {
namespace {

// The two working lists shared by every clipper: a clip reads one and writes
// the other, so results never need their own storage.
ScreenVertex gWorkLists[2][ScreenClipper::kCapacity];

}  // namespace

// Each edge is positive on the rectangle's side. For (0, 0) to (320, 240), the point (10, 250)
// gives -250 + 240 = -10 on edges_[1], so it is outside.
void ScreenClipper::SetRectangle(float x0, float y0, float x1, float y1) {
    edges_[0] = {0, 1, -y0};
    edges_[1] = {0, -1, y1};
    edges_[2] = {1, 0, -x0};
    edges_[3] = {-1, 0, x1};
    interpolateColor = true;
    interpolateTexture = true;
}

ScreenClipper::Result ScreenClipper::Clip(const ScreenVertex* vertices, int count) const {
    int current = 0;
    // A negative count reads nothing, and a count above kCapacity reads only the first kCapacity
    // vertices.
    int currentCount = std::clamp(count, 0, static_cast<int>(kCapacity));
    std::copy_n(vertices, currentCount, gWorkLists[current]);

    for (const Edge& edge : edges_) {
        const ScreenVertex* in = gWorkLists[current];
        ScreenVertex* out = gWorkLists[1 - current];
        int outCount = 0;
        auto append = [&](const ScreenVertex& vertex) {
            if (outCount < static_cast<int>(kCapacity)) out[outCount++] = vertex;
        };
        if (currentCount > 0) {
            // Starting from the last vertex makes the first step test the closing side, from the
            // last vertex back to the first.
            const ScreenVertex* prev = &in[currentCount - 1];
            float p = edge.a * prev->x + edge.b * prev->y + edge.c;
            for (int i = 0; i < currentCount; ++i) {
                const ScreenVertex& cur = in[i];
                const float q = edge.a * cur.x + edge.b * cur.y + edge.c;
                // A value of exactly 0 counts as outside, so only a strict change of side makes a
                // crossing.
                if ((p > 0) != (q > 0)) {
                    // The factor s is the fraction of the way from cur to prev. With p = -2 and q
                    // = 6, s = 0.75 and the crossing's value is 0.25·6 + 0.75·(-2) = 0.
                    const float s = q / (q - p);
                    auto mix = [s](float from, float to) { return (1 - s) * from + s * to; };
                    // Starting from a copy of cur keeps cur's colour or texture values whenever an
                    // interpolation switch is off.
                    ScreenVertex crossing = cur;
                    crossing.x = mix(cur.x, prev->x);
                    crossing.y = mix(cur.y, prev->y);
                    crossing.z = mix(cur.z, prev->z);
                    if (interpolateColor) {
                        crossing.r = mix(cur.r, prev->r);
                        crossing.g = mix(cur.g, prev->g);
                        crossing.b = mix(cur.b, prev->b);
                        crossing.a = mix(cur.a, prev->a);
                    }
                    if (interpolateTexture) {
                        crossing.u = mix(cur.u, prev->u);
                        crossing.v = mix(cur.v, prev->v);
                    }
                    append(crossing);
                }
                if (q > 0) append(cur);
                prev = &cur;
                p = q;
            }
        }
        current = 1 - current;
        currentCount = outCount;
    }
    // The result points into a shared list, so the next Clip overwrites it.
    return {gWorkLists[current], currentCount};
}

}  // namespace fx
