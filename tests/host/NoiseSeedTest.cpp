#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "host/run/NoiseSeed.h"
#include "plugin/NoiseSeed.h"

namespace fxhost::test {
namespace {

std::optional<std::string> Pinned() {
    const char* text = std::getenv(fx::kNoiseSeedVariable);
    return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

// The user's own FX_NOISE_SEED never outlives a pin: the timeline's seed
// replaces it, and "clock" removes it so that the module uses its own.
TEST(NoiseSeed, TheTimelineDecidesWhatTheModuleReads) {
    const std::optional<std::string> outside = Pinned();
    setenv(fx::kNoiseSeedVariable, "99", 1);
    Timeline timeline;  // no seed key: 1
    PinNoiseSeed(timeline);
    EXPECT_EQ(Pinned(), "1");
    timeline.noiseStart = 4294967295u;
    PinNoiseSeed(timeline);
    EXPECT_EQ(Pinned(), "4294967295");
    timeline.noiseStart = std::nullopt;
    PinNoiseSeed(timeline);
    EXPECT_EQ(Pinned(), std::nullopt);
    EXPECT_NO_THROW(PinNoiseSeed(timeline));  // nothing left to remove
    if (outside) setenv(fx::kNoiseSeedVariable, outside->c_str(), 1);
}

}  // namespace
}  // namespace fxhost::test
