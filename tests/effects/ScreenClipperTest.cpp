/*
 * Tests ScreenClipper, which clips a screen-space polygon to the rectangle given to SetRectangle.
 * It returns the result as a vertex pointer and a count, and the count stays within kCapacity.
 */
#include <gtest/gtest.h>

#include <vector>

#include "effects/ScreenClipper.h"

namespace fx {
namespace {

// At sets z to 1 and the last four fields to 1, and places u and v as given.
ScreenVertex At(float x, float y, float u = 0, float v = 0) { return {x, y, 1, u, v, 1, 1, 1, 1}; }

std::vector<ScreenVertex> ClipToRectangle(const std::vector<ScreenVertex>& polygon, float w, float h) {
    ScreenClipper clipper;
    clipper.SetRectangle(0, 0, w, h);
    const auto result = clipper.Clip(polygon.data(), static_cast<int>(polygon.size()));
    // The result is copied into a vector so that callers hold no pointer from a clipper that ends
    // with this function.
    return {result.vertices, result.vertices + result.count};
}

TEST(ScreenClipper, PolygonInsideIsKeptInOrder) {
    const auto out = ClipToRectangle({At(10, 10), At(10, 20), At(20, 20)}, 100, 100);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].x, 10);
    EXPECT_EQ(out[2].y, 20);
}

TEST(ScreenClipper, PolygonOutsideOrEmptyGivesNothing) {
    EXPECT_TRUE(ClipToRectangle({At(-10, -10), At(-5, -10), At(-5, -5)}, 100, 100).empty());
    EXPECT_TRUE(ClipToRectangle({}, 100, 100).empty());
}

TEST(ScreenClipper, TriangleAcrossOneCornerGainsVertices) {
    // A triangle poking out over the right edge: the tip is cut off.
    const auto out = ClipToRectangle({At(50, 10), At(150, 50), At(50, 90)}, 100, 100);
    ASSERT_EQ(out.size(), 4u);
    for (const auto& vertex : out) EXPECT_LE(vertex.x, 100);
}

TEST(ScreenClipper, InterpolatesOnlyWhatItsSwitchesAllow) {
    ScreenClipper clipper;
    clipper.SetRectangle(0, 0, 100, 100);
    // With texture interpolation switched off, a crossing at x = 100 on the edge from u 0 to u 1
    // would read 0.5 if interpolated, so any other value shows it was copied.
    clipper.interpolateTexture = false;
    const ScreenVertex line[] = {At(50, 50, 0, 0), At(150, 50, 1, 1), At(150, 60, 1, 1)};
    const auto result = clipper.Clip(line, 3);
    bool sawCrossing = false;
    for (int i = 0; i < result.count; ++i) {
        if (result.vertices[i].x == 100) {
            sawCrossing = true;
            EXPECT_NE(result.vertices[i].u, 0.5f);  // not interpolated: copied from a corner
        }
    }
    EXPECT_TRUE(sawCrossing);
}

TEST(ScreenClipper, InputBeyondCapacityIsReadOnlyUpToIt) {
    // All 100 vertices lie inside the rectangle, so the output size shows how many inputs were
    // read.
    std::vector<ScreenVertex> many(100, At(5, 5));
    const auto out = ClipToRectangle(many, 10, 10);
    EXPECT_LE(out.size(), ScreenClipper::kCapacity);
}

}  // namespace
}  // namespace fx
