/*
 * Tests of the camera modifiers CamPulse and CamNoise and of their helpers PulseStrength,
 * NoiseFade and FractalNoise. The fixture inits a flying CamReader and moves its camera so the
 * translation row is nonzero. Each modifier is bound to that reader and to a separate reporter
 * host, so reports sent to the parameter host and to the Render host can be told apart. SetUp pins
 * the noise seed clock to a constant so offsets repeat, and TearDown restores it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "camera/CamNoise.h"
#include "camera/CamPulse.h"
#include "camera/CamReader.h"
#include "camera/Noise.h"
#include "support/RecordingHost.h"

namespace fx {
namespace {

using Messages = std::vector<std::string>;

// Compared byte for byte, the leading escaped byte included, so the report must keep that exact
// byte.
const std::string kNoCamera = "\xBF" "Donde esta la camara?";

std::string Get(Effect& effect, const char* name) {
    ParameterValue value;
    effect.GetParameter(name, &value);
    return value.text;
}

// A flying reader (no path) whose camera sits at (4, -2, 7) looking down +z.
class ModifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps the previous clock so TearDown can put it back.
        previousClock_ = noise_internal::SetSeedClock([] { return 12345u; });
        reader.Init(&host);
        camera = static_cast<CameraRecord*>(reader.camera);
        // A nonzero translation, so the checks below see offsets added to existing values rather
        // than written into zeros.
        VorlamMatrixTranslate(&camera->matrix, -4, 2, -7);
    }
    void TearDown() override { noise_internal::SetSeedClock(previousClock_); }

    void Bind(Effect& modifier) {
        modifier.SetParameter("CamReader", {"", &reader});
        modifier.SetParameter("SystemHandler", {"", &reporter});
    }
    // The translation row of the view matrix, where both modifiers add their offsets.
    Point3 Translation() const { return {camera->matrix.m[3][0], camera->matrix.m[3][1], camera->matrix.m[3][2]}; }

    test::RecordingHost host, reporter;
    CamReader reader;
    CameraRecord* camera = nullptr;

private:
    noise_internal::SeedClock previousClock_ = nullptr;
};

// A modifier with no reader reports on every frame, not once, to its SystemHandler; a modifier
// without one reports to the Render host.
TEST_F(ModifierTest, WithoutAReaderEveryFrameAsksWhereTheCameraIs) {
    CamPulse pulse;
    CamNoise noise;
    for (Effect* modifier : std::initializer_list<Effect*>{&pulse, &noise}) {
        modifier->SetParameter("SystemHandler", {"", &reporter});
        reporter.Clear();
        modifier->Render(&host, 0, 0);
        modifier->Render(&host, 0, 0);
        EXPECT_EQ(reporter.messages, (Messages{kNoCamera, kNoCamera})) << modifier->GetName();
        EXPECT_EQ(static_cast<unsigned char>(reporter.messages[0][0]), 0xBF);
        EXPECT_TRUE(host.messages.empty());
    }
    CamPulse unbound;  // no SystemHandler either: the Render host hears it
    unbound.Render(&host, 0, 0);
    EXPECT_EQ(host.messages, Messages{kNoCamera});
}

// A reader with no camera, never initialised or already closed, is skipped with no report, unlike
// a missing reader.
TEST_F(ModifierTest, AReaderWithoutACameraIsSkippedSilently) {
    CamReader idle;
    CamPulse pulse;
    pulse.SetParameter("CamReader", {"", &idle});
    pulse.SetParameter("SystemHandler", {"", &reporter});
    pulse.SetParameter("X", {"1", nullptr});
    pulse.Render(&host, 0, 0);
    EXPECT_TRUE(reporter.messages.empty());
    reader.Close(&host);
    Bind(pulse);
    pulse.Render(&host, 0, 0);
    EXPECT_TRUE(reporter.messages.empty());
}

// Object keys are only set: a query leaves the text as it was and the object null.
TEST_F(ModifierTest, ParametersAnsweredAndDefaults) {
    CamPulse pulse;
    CamNoise noise;
    EXPECT_EQ(Get(pulse, "X"), "0.000000");
    EXPECT_EQ(Get(noise, "Amp"), "0.000000");
    EXPECT_EQ(Get(noise, "TIn"), "0.200000");
    EXPECT_EQ(Get(noise, "TOut"), "0.800000");
    pulse.SetParameter("Debug", {"true", nullptr});
    EXPECT_EQ(Get(pulse, "Debug"), "true");
    EXPECT_EQ(Get(noise, "Debug"), "false");
    Bind(pulse);
    for (const char* key : {"CamReader", "SystemHandler"}) {
        ParameterValue value{"kept", nullptr};
        pulse.GetParameter(key, &value);
        EXPECT_EQ(value.object, nullptr);
        EXPECT_EQ(value.text, "kept");
    }
    EXPECT_STREQ(pulse.GetName(), "CamPulse");
    EXPECT_STREQ(noise.GetName(), "CamNoise");
}

// Strength is 1 - phase^2.2, computed in double and rounded to float: 1 - 0.5^2.2 = 1 - 0.2176 =
// 0.7824.
TEST(PulseStrength, FallsFromOneToZeroAsOneMinusPhaseToThe2Point2) {
    EXPECT_EQ(PulseStrength(0), 1);
    EXPECT_EQ(PulseStrength(1), 0);
    EXPECT_NEAR(PulseStrength(0.5f), 0.7824, 1e-4);
    EXPECT_EQ(PulseStrength(0.5f), static_cast<float>(1 - std::pow(0.5, static_cast<double>(2.2f))));
}

// At phase 0 the full vector (1, -2, 4) is added to (-4, 2, -7), giving (-3, 0, -3); at phase 1
// the strength is 0.
TEST_F(ModifierTest, PulseMovesTheCameraAlongItsVector) {
    CamPulse pulse;
    Bind(pulse);
    pulse.SetParameter("X", {"1", nullptr});
    pulse.SetParameter("Y", {"-2", nullptr});
    pulse.SetParameter("Z", {"4", nullptr});
    pulse.Render(&host, 0, 0);
    Point3 t = Translation();
    EXPECT_EQ(t.x, -3);
    EXPECT_EQ(t.y, 0);
    EXPECT_EQ(t.z, -3);
    pulse.Render(&host, 0, 1);  // nothing left at the end
    EXPECT_EQ(Translation().x, -3);
    const float k = PulseStrength(0.5f);
    pulse.Render(&host, 0, 0.5f);  // without a path the offsets add up
    t = Translation();
    EXPECT_EQ(t.x, -3 + 1 * k);
    EXPECT_EQ(t.y, 0 + -2 * k);
    EXPECT_EQ(t.z, -3 + 4 * k);
    pulse.Render(&host, 0, -0.5f);  // before the interval the power has no value
    EXPECT_EQ(Translation().x, -3 + 1 * k);
    EXPECT_TRUE(reporter.messages.empty());
}

// Linear ramps: phase 0.1 with TIn 0.2 gives 0.5, and phase 0.9 with TOut 0.8 gives (1 - 0.9) / (1
// - 0.8) = 0.5; TIn 0.01 and TOut 0.995 already count as no fade while TIn 0.02 still ramps; with
// TIn after TOut the ramps give 0.5 / 0.8 = 0.625 and 0.1 / 0.8 = 0.125.
TEST(NoiseFade, FadesInUntilTInAndOutAfterTOut) {
    struct Case {
        float phase, tIn, tOut, fade;
    };
    const Case cases[] = {
        {0, 0.2f, 0.8f, 0},         {0.1f, 0.2f, 0.8f, 0.5f},  {0.2f, 0.2f, 0.8f, 1},
        {0.5f, 0.2f, 0.8f, 1},      {0.8f, 0.2f, 0.8f, 1},     {0.9f, 0.2f, 0.8f, 0.5f},
        {1, 0.2f, 0.8f, 0},         {0, 0, 0.8f, 1},           {0, 0.01f, 0.8f, 1},
        {0.005f, 0.02f, 0.8f, 0.25f}, {1, 0.2f, 1, 1},         {1, 0.2f, 0.995f, 1},
        {0.5f, 0.8f, 0.2f, 0.625f}, {0.9f, 0.8f, 0.2f, 0.125f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(NoiseFade(c.phase, c.tIn, c.tOut), c.fade, 1e-6) << c.phase << ' ' << c.tIn << ' ' << c.tOut;
    // Just past TOut the fade has started to fall.
    EXPECT_GT(NoiseFade(0.8f, 0.2f, 0.8f), NoiseFade(0.8001f, 0.2f, 0.8f));
}

// Amp defaults to 0, so noise leaves the matrix bit for bit unchanged.
TEST_F(ModifierTest, NoiseWithoutAmplitudeLeavesTheCameraAlone) {
    CamNoise noise;
    Bind(noise);
    noise.Init(&host);
    const Matrix before = camera->matrix;
    noise.Render(&host, 1.3f, 0.5f);
    EXPECT_EQ(std::memcmp(&before, &camera->matrix, sizeof before), 0);
}

// Each axis samples FractalNoise at the eye's x and y (4, -2) and time * 50, shifted by 0, 123 or
// 234 per axis, with a last argument of 4, then scales it by the fade 0.5 and Amp 2.
TEST_F(ModifierTest, NoiseIsSampledAtTheCamerasPositionAndTime) {
    CamNoise noise;
    Bind(noise);
    noise.SetParameter("Amp", {"2", nullptr});
    noise.Init(&host);
    const Point3 before = Translation();
    const float time = 0.3f, phase = 0.1f;  // half-way through the fade-in
    noise.Render(&host, time, phase);
    const float s = time * 50;
    const Point3 after = Translation();
    EXPECT_EQ(after.x, before.x + FractalNoise(4, -2, s, 4) * 0.5f * 2);
    EXPECT_EQ(after.y, before.y + FractalNoise(4, -2, s + 123, 4) * 0.5f * 2);
    EXPECT_EQ(after.z, before.z + FractalNoise(4, -2, s + 234, 4) * 0.5f * 2);
    EXPECT_NE(after.x, before.x);
}

// Over phases 0 to 1 each offset stays within Amp; the matrix is restored after every frame so
// each offset is measured alone.
TEST_F(ModifierTest, NoiseOffsetsStayWithinTheAmplitude) {
    CamNoise noise;
    Bind(noise);
    noise.SetParameter("Amp", {"3", nullptr});
    noise.Init(&host);
    for (int frame = 0; frame <= 100; ++frame) {
        const Matrix before = camera->matrix;
        noise.Render(&host, frame * 0.04f, frame * 0.01f);
        for (int c = 0; c < 3; ++c) EXPECT_LE(std::fabs(camera->matrix.m[3][c] - before.m[3][c]), 3.0f) << frame;
        camera->matrix = before;
    }
}

}  // namespace
}  // namespace fx
