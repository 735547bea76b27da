/*
 * Checks PlaneFan against random plane fans built by RandomFan from fixed seeds, so every failure
 * repeats. The call order used is Assign with a kept point and planes, then PrepareLowerBound
 * before any LowerBound. The tests require these results: a prepared LowerBound stays between zero
 * and Cost across scales from near-subnormal to overflowing; it comes within 0.1% of Cost when
 * rounding is small and is exactly zero after an Assign that is not prepared again; a non-finite
 * point gives bound zero and cost infinity; and the batched Costs equals each single Cost bit for
 * bit.
 */
#include "meshfile/PlaneFan.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace fx::test {
namespace {

// A fan of `count` planes through points near `kept`, with unit normals
// rounded to float as faces' planes are; every seventh plane is the empty
// plane of a face without one.
std::vector<Plane> RandomFan(std::mt19937& random, const Point3& kept, float spread, std::size_t count) {
    // Three independent standard normal components, scaled to length one, give a direction spread
    // evenly over the sphere.
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::uniform_real_distribution<float> near(-spread, spread);
    std::vector<Plane> fan;
    for (std::size_t i = 0; i < count; ++i) {
        // Indices 6, 13, 20 and so on get the zero plane, so a fan of 12 has one empty plane and a
        // fan of 1 has none.
        if (i % 7 == 6) {
            fan.push_back({0, 0, 0, 0});
        } else {
            float x = normal(random), y = normal(random), z = normal(random);
            const float length = std::sqrt(x * x + y * y + z * z);
            x /= length;
            y /= length;
            z /= length;
            // Each axis is offset by at most spread, so kept lies within spread times the square
            // root of 3 of the plane through this point.
            const Point3 on = {kept.x + near(random), kept.y + near(random), kept.z + near(random)};
            // Setting d to the negated dot product puts the point on the plane, so the normal
            // dotted with a point, plus d, is that point's signed distance.
            fan.push_back({x, y, z, -(x * on.x + y * on.y + z * on.z)});
        }
    }
    return fan;
}

TEST(PlaneFan, LowerBoundNeverExceedsTheCost) {
    struct Case {
        const char* name;
        Point3 kept;
        float spread;  // planes pass this close to the kept vertex
        float reach;   // removed vertices lie this far from it
        std::size_t planes;
    };
    // "overflowing" has squared distances near 1e38, close to the float maximum, so summing 40 of
    // them can reach infinity; the bound must still not exceed that cost.
    const Case cases[] = {
        {"unit scale", {0.3f, -0.2f, 0.1f}, 1.0f, 1.0f, 12},
        {"many planes", {0.3f, -0.2f, 0.1f}, 1.0f, 1.0f, 1500},
        {"far from the origin", {3e4f, -5e4f, 2e4f}, 1.0f, 0.5f, 60},
        {"far and tiny steps", {3e4f, -5e4f, 2e4f}, 1e-3f, 1e-3f, 200},
        {"tiny mesh", {1e-6f, 2e-6f, -1e-6f}, 1e-6f, 1e-6f, 40},
        {"near-subnormal distances", {1e-30f, 0, 0}, 1e-33f, 1e-36f, 40},
        {"huge mesh", {1e15f, 1e15f, -1e15f}, 1e14f, 1e14f, 40},
        {"overflowing", {1e19f, -1e19f, 1e19f}, 1e19f, 1e19f, 40},
        {"one plane", {1, 2, 3}, 1.0f, 1e-3f, 1},
    };
    // A fixed seed makes the fans and samples the same on every run.
    std::mt19937 random(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int fanIndex = 0; fanIndex < 20; ++fanIndex) {
            const std::vector<Plane> planes = RandomFan(random, c.kept, c.spread, c.planes);
            PlaneFan fan;
            fan.Assign(c.kept, planes);
            fan.PrepareLowerBound();
            std::uniform_real_distribution<float> step(-c.reach, c.reach);
            for (int sample = 0; sample < 200; ++sample) {
                // Half the samples stay almost on one plane, where rounding
                // is largest against the sum.
                float scale = sample % 2 ? 1.0f : 1e-4f;
                const Point3 removed = {c.kept.x + step(random), c.kept.y + step(random) * scale,
                                        c.kept.z + step(random) * scale};
                const float bound = fan.LowerBound(removed);
                const float cost = fan.Cost(removed);
                // ASSERT returns from the test at the first failure instead of flooding the log
                // across 20 fans of 200 samples.
                ASSERT_GE(bound, 0.0f);
                ASSERT_LE(bound, cost) << "sample " << sample;
            }
        }
    }
}

TEST(PlaneFan, LowerBoundIsTightWhenRoundingIsSmall) {
    std::mt19937 random(9);
    const Point3 kept = {0.25f, 0.5f, -0.125f};
    // The planes pass within about 0.017 of kept, and removed lies about 0.57 away, so rounding is
    // small next to the cost.
    const std::vector<Plane> planes = RandomFan(random, kept, 0.01f, 300);
    PlaneFan fan;
    fan.Assign(kept, planes);
    fan.PrepareLowerBound();
    const Point3 removed = {kept.x + 0.5f, kept.y - 0.25f, kept.z + 0.125f};
    EXPECT_GT(fan.LowerBound(removed), 0.999f * fan.Cost(removed));
    // A fan used again proves nothing from its earlier planes.
    fan.Assign(kept, RandomFan(random, kept, 0.01f, 30));
    // Without a new PrepareLowerBound, the bound must be exactly zero, whatever the earlier
    // preparation held.
    EXPECT_EQ(fan.LowerBound(removed), 0.0f);
}

TEST(PlaneFan, NonFiniteInputGivesAZeroBound) {
    std::mt19937 random(3);
    const Point3 kept = {1, 1, 1};
    const std::vector<Plane> planes = RandomFan(random, kept, 1.0f, 30);
    PlaneFan fan;
    fan.Assign(kept, planes);
    fan.PrepareLowerBound();
    const float inf = std::numeric_limits<float>::infinity();
    // One point has an infinite coordinate and the other a NaN coordinate.
    for (const Point3& removed : {Point3{inf, 0, 0}, Point3{0, std::nanf(""), 0}}) {
        EXPECT_EQ(fan.LowerBound(removed), 0.0f);
        EXPECT_EQ(fan.Cost(removed), inf);  // NaN counts as infinite
    }
}

TEST(PlaneFan, BatchedCostsMatchSingleCostsBitForBit) {
    std::mt19937 random(11);
    const Point3 kept = {40.0f, -7.0f, 3.0f};
    const std::vector<Plane> planes = RandomFan(random, kept, 2.0f, 37);
    PlaneFan fan;
    fan.Assign(kept, planes);
    std::uniform_real_distribution<float> step(-3.0f, 3.0f);
    std::vector<Point3> removed(13);  // not a multiple of the lane count
    for (Point3& p : removed) p = {kept.x + step(random), kept.y + step(random), kept.z + step(random)};
    std::vector<float> costs(removed.size());
    // PrepareLowerBound is not called, so Costs and Cost are expected to work without it.
    fan.Costs(removed, costs);
    for (std::size_t i = 0; i < removed.size(); ++i)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(costs[i]), std::bit_cast<std::uint32_t>(fan.Cost(removed[i]))) << i;
}

}  // namespace
}  // namespace fx::test
