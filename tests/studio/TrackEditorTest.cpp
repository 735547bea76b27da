// Where the track editor puts keys on the beat, and the bar.beat it shows.
#include <gtest/gtest.h>

#include "host/studio/ui/TrackEditor.h"

namespace fxhost::studio {
namespace {

TEST(TrackEditorSnap, KeysLandOnTheNearestPartOfTheBeat) {
    // 120 bpm: a beat is 0.5 s.
    const struct {
        double seconds;
        int parts;
        bool free;
        double expected;
    } cases[] = {
        {1.30, 1, false, 1.5},          {1.20, 1, false, 1.0},           {1.30, 2, false, 1.25},
        {1.30, 4, false, 1.25},         {1.32, 8, false, 1.3125},        {1.32, 16, false, 1.3125},
        {1.30, 3, false, 4.0 / 3},      {0.09, 6, false, 1.0 / 12},      {0.03, 12, false, 1.0 / 24},
        {0.0625, 4, false, 0.125},  // halfway goes away from 0
        {0.0, 4, false, 0.0},           {-0.01, 4, false, 0.0},          {-0.2, 4, false, -0.25},
        {1.30, 4, true, 1.30},  // Shift: as it is
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SnapTime(c.seconds, SnapStep(120, c.parts, 25), c.free), c.expected)
            << c.seconds << " s to 1/" << c.parts << (c.free ? " free" : "");
    // Without tempo the grid is the frames; without either, none.
    EXPECT_DOUBLE_EQ(SnapStep(0, 4, 25), 0.04);
    EXPECT_DOUBLE_EQ(SnapTime(1.01, SnapStep(0, 4, 25), false), 1.0);
    EXPECT_DOUBLE_EQ(SnapTime(1.01, SnapStep(0, 4, 0), false), 1.01);
}

TEST(TrackEditorSnap, BarAndBeatCountFromOne) {
    const struct {
        double seconds, bpm;
        int perBar;
        long bar;
        int beat;
    } cases[] = {
        {0, 120, 4, 1, 1},     {0.49, 120, 4, 1, 1}, {0.5, 120, 4, 1, 2},   {1.99999, 120, 4, 2, 1},  // a float's hair
        {1.999, 120, 4, 1, 4},
        {2.0, 120, 4, 2, 1},   {9.0, 120, 3, 7, 1},  {290, 128, 4, 155, 3}, {1.5, 60, 1, 2, 1},
    };
    for (const auto& c : cases) {
        const std::optional<BarBeat> at = BarBeatAt(c.seconds, c.bpm, c.perBar);
        ASSERT_TRUE(at) << c.seconds;
        EXPECT_EQ(at->bar, c.bar) << c.seconds << " s at " << c.bpm;
        EXPECT_EQ(at->beat, c.beat) << c.seconds << " s at " << c.bpm;
    }
    EXPECT_FALSE(BarBeatAt(3, 0, 4));  // no tempo: no bars
}

}  // namespace
}  // namespace fxhost::studio
