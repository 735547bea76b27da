// A frame of the screen effects allocates nothing: the global allocator is
// replaced to count, and Render runs against a host that records nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "effects/Blur.h"
#include "effects/Clear.h"
#include "effects/TextWrite.h"
#include "support/RecordingHost.h"

namespace {
int gAllocations = 0;
}

void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace fx {
namespace {

TEST(FrameAllocation, ScreenEffectsRenderWithoutAllocating) {
    test::RecordingHost host;
    Clear clear;
    TextWrite text;
    Blur blur;
    clear.SetParameter("Screen", {"true", nullptr});
    clear.SetParameter("ZBuffer", {"true", nullptr});
    text.SetParameter("Text", {"a line of text long enough to leave the small-string buffer", nullptr});
    Effect* effects[] = {&clear, &text, &blur};
    for (Effect* effect : effects) {
        effect->Init(&host);
        effect->Prepare(&host);
    }
    host.recording = false;
    const int before = gAllocations;
    for (int frame = 0; frame < 10; ++frame)
        for (Effect* effect : effects) effect->Render(&host, frame * 0.04f, frame * 0.1f);
    EXPECT_EQ(gAllocations - before, 0);
    EXPECT_GT(host.callCount, 0);
}

}  // namespace
}  // namespace fx
