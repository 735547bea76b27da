// Real-time pacing: frames keep their schedule while drawing keeps up; a late
// frame is counted and the schedule moves on from it, so nothing is skipped.
#include <gtest/gtest.h>

#include "host/studio/live/PlaybackClock.h"

namespace fxhost::studio {
namespace {

TEST(PlaybackClock, KeepsTheScheduleAndSlowsDownWhenBehind) {
    PlaybackClock clock(25);  // 40 ms a frame
    clock.Play(10.0);
    EXPECT_LE(clock.Wait(10.0), 0);  // the first frame is due at once
    clock.Shown(10.005);             // a little late is on time
    EXPECT_NEAR(clock.Wait(10.005), 0.035, 1e-9);
    clock.Shown(10.041);
    EXPECT_FALSE(clock.Behind());
    EXPECT_EQ(clock.LateFrames(), 0);
    // Due at 10.08, shown at 10.2: late; the next one is due a period later.
    clock.Shown(10.2);
    EXPECT_TRUE(clock.Behind());
    EXPECT_EQ(clock.LateFrames(), 1);
    EXPECT_NEAR(clock.Wait(10.2), 0.04, 1e-9);
    clock.Shown(10.24);
    EXPECT_FALSE(clock.Behind());
    // Pausing and playing again starts a new schedule, not a burst of catch-up frames.
    clock.Play(20.0);
    clock.Shown(20.0);
    EXPECT_EQ(clock.LateFrames(), 1);
}

}  // namespace
}  // namespace fxhost::studio
