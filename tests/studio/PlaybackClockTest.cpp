// The real-time play head: it runs from where playback started, whatever
// drawing does; frames passed to keep up with it are counted as late.
#include <gtest/gtest.h>

#include "host/studio/live/PlaybackClock.h"

namespace fxhost::studio {
namespace {

TEST(PlaybackClock, RunsInRealTimeFromWherePlayingStartedAndCountsPassedFrames) {
    PlaybackClock clock(25);
    clock.Play(3.0, 100.0);
    EXPECT_DOUBLE_EQ(clock.TimeAt(100.0), 3.0);
    EXPECT_DOUBLE_EQ(clock.TimeAt(100.5), 3.5);
    clock.Shown(100.04, 0);
    EXPECT_FALSE(clock.Behind());
    clock.Shown(100.2, 3);  // three frames passed to catch up
    EXPECT_TRUE(clock.Behind());
    EXPECT_EQ(clock.LateFrames(), 3);
    clock.Shown(100.24, 0);
    EXPECT_FALSE(clock.Behind());
    // Playing again (after a pause or a jump) starts from the new place; the count stays.
    clock.Play(1.0, 200.0);
    EXPECT_DOUBLE_EQ(clock.TimeAt(200.25), 1.25);
    EXPECT_EQ(clock.LateFrames(), 3);
}

}  // namespace
}  // namespace fxhost::studio
