// Allocation in the camera effects: a frame allocates nothing, and a refused
// allocation of the record or of the frame block leaves a working effect. The
// global allocator is replaced to count and to refuse blocks of one size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "CameraFileFixture.h"
#include "camera/CamNoise.h"
#include "camera/CamPulse.h"
#include "camera/CamReader.h"
#include "plugin/KeyCodes.h"
#include "support/RecordingHost.h"

namespace {
// Counts every allocation made through the replaced operators, across all tests in this binary.
int gAllocations = 0;
std::size_t gRefusedSize = 0;  // 0: refuse nothing

// Refuses only a request of exactly gRefusedSize; a zero-size request gets a one-byte block so
// that a null from malloc is never mistaken for a refusal.
void* Allocate(std::size_t size) {
    ++gAllocations;
    if (size == gRefusedSize) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

// Throwing new turns a refusal into std::bad_alloc; the nothrow forms below return null instead.
void* operator new(std::size_t size) {
    if (void* block = Allocate(size)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
// Each delete frees with free to match malloc in Allocate; the sized forms ignore the size.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace fx {
namespace {

using test::CameraFileBytes;
using test::Frame;

// Seven frames: a block of 252 bytes, a size nothing else here asks for.
std::vector<CameraFrame> SevenFrames() {
    std::vector<CameraFrame> frames;
    // Each frame has a different x position, so the path moves as it is sampled.
    for (int i = 0; i < 7; ++i) frames.push_back(Frame(1, {1, 0, 0, 0}, {static_cast<float>(i), 0, 0}));
    return frames;
}

// Refuses one size only while it is in scope, so the setup before and the checks after allocate
// normally.
class Refusing {
public:
    explicit Refusing(std::size_t size) { gRefusedSize = size; }
    ~Refusing() { gRefusedSize = 0; }
};

// After Init, fifty frames of reader, noise and pulse, including serving a client, must not
// allocate.
TEST(CameraAllocation, AFrameOfReaderNoiseAndPulseAllocatesNothing) {
    const test::TempFile file(CameraFileBytes(SevenFrames()));
    test::RecordingHost host;
    CamReader reader;
    CamNoise noise;
    CamPulse pulse;
    CamReader client;
    reader.SetParameter("File", {file.path(), nullptr});
    reader.SetParameter("Client", {"", &client});
    for (Effect* modifier : std::initializer_list<Effect*>{&noise, &pulse}) {
        modifier->SetParameter("CamReader", {"", &reader});
        modifier->SetParameter("SystemHandler", {"", &host});
    }
    noise.SetParameter("Amp", {"1", nullptr});
    pulse.SetParameter("X", {"1", nullptr});
    Effect* effects[] = {&reader, &noise, &pulse};
    for (Effect* effect : effects) effect->Init(&host);
    ASSERT_TRUE(reader.path.Loaded());
    // Recording host calls would allocate to store them and spoil the count.
    host.recording = false;
    const int before = gAllocations;
    for (int frame = 0; frame < 50; ++frame)
        for (Effect* effect : effects) effect->Render(&host, frame * 0.04f, frame * 0.02f);
    EXPECT_EQ(gAllocations - before, 0);
    reader.Close(&host);
}

// Refusing exactly the record's size makes Init go on without a camera: the answer is null, a held
// flying key and a pulse bound to the reader do nothing, and nothing is reported.
TEST(CameraAllocation, WithoutMemoryForTheRecordTheReaderRunsWithoutACamera) {
    test::RecordingHost host;
    CamReader reader, client;
    reader.SetParameter("Client", {"", &client});
    {
        const Refusing refusing(sizeof(CameraRecord));
        reader.Init(&host);
    }
    ParameterValue answer{"", &answer};
    reader.GetParameter("Camera", &answer);
    EXPECT_EQ(answer.object, nullptr);
    VorlamSetKeyState(kKeyUp, 1);  // a flying key would write through the record
    reader.Render(&host, 0, 0);
    VorlamSetKeyState(kKeyUp, 0);
    CamPulse pulse;
    pulse.SetParameter("CamReader", {"", &reader});
    pulse.Render(&host, 0, 0);
    EXPECT_TRUE(host.messages.empty());
    reader.Close(&host);
}

TEST(CameraAllocation, WithoutMemoryForTheFramesTheReaderReportsItAndFlies) {
    const test::TempFile file(CameraFileBytes(SevenFrames()));
    test::RecordingHost host;
    CamReader reader;
    reader.SetParameter("File", {file.path(), nullptr});
    {
        // Seven frames of 36 bytes, 252 in all: only the frame block is refused.
        const Refusing refusing(7 * sizeof(CameraFrame));
        reader.Init(&host);
    }
    // The frame block failure has its own report, and the record allocated before it still lets
    // the reader fly.
    EXPECT_EQ(host.messages, std::vector<std::string>{"Can't allocate memory for camera frames"});
    EXPECT_FALSE(reader.path.Loaded());
    ASSERT_NE(reader.camera, nullptr);
    VorlamSetKeyState(kKeyQ, 1);
    reader.Render(&host, 0, 0);
    VorlamSetKeyState(kKeyQ, 0);
    EXPECT_EQ(reader.camera->matrix.m[3][2], -1.0f);
    reader.Close(&host);
}

}  // namespace
}  // namespace fx
