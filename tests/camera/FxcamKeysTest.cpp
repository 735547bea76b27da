// fxcam keys: a recorded flight turned into few keyframes that fxcam make
// turns back into the flight, within the tolerance at every sample.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/CameraKeys.h"
#include "common/FlightKeys.h"

namespace fx {
namespace {

using tools::BeatGrid;
using tools::CameraKeyError;
using tools::CameraKeys;
using tools::FlightKeysOptions;
using tools::FlightToKeys;

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegrees = 180 / kPi;

// Ten seconds of a smooth keyframed camera at 25 Hz, zooming and turning.
std::vector<CameraFrame> KeyframedFlight() {
    // The flight is parsed and sampled by the same two calls MakeAndCompare uses, so it is a path
    // fxcam make can produce; its keys mix target and rotation forms and change fov at every key.
    return tools::SampleCameraKeys(tools::ParseCameraKeys(R"(
        rate = 25
        interpolation = "catmull-rom"
        [[key]]
        time = 0
        position = [0, 2, -20]
        target = [0, 0, 0]
        fov = 60
        [[key]]
        time = 2.5
        position = [15, 4, -5]
        target = [0, 1, 0]
        fov = 45
        [[key]]
        time = 5
        position = [5, 8, 15]
        rotation = [0.2, 0.7, 0.1, 0.6]
        fov = 75
        [[key]]
        time = 7.5
        position = [-15, 3, 5]
        target = [0, 0, 0]
        fov = 60
        [[key]]
        time = 10
        position = [-5, 2, -15]
        target = [2, 0, 0]
        fov = 50)",
                                                          "flight.toml"));
}

// Hamilton product of two quaternions stored as (w, x, y, z); as a rotation, the result turns by b
// first and then by a.
std::array<double, 4> Multiply(const std::array<double, 4>& a, const std::array<double, 4>& b) {
    return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3],
            a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
            a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1],
            a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

// A helix flown at 25 Hz for 9.96 s (the last sample off any beat grid),
// heading along it, rolling to and fro and zooming.
std::vector<CameraFrame> HelixFlight() {
    // Samples k = 0 to 249 at t = k / 25, so the last sample is at 9.96 s.
    std::vector<CameraFrame> frames;
    for (int k = 0; k < 250; ++k) {
        const double t = k / 25.0;
        // Both angles are halved because a unit quaternion holds the cosine and sine of half its
        // angle. The full yaw 0.6 t + pi / 2 runs a quarter turn ahead of the position's angle 0.6
        // t, which points the camera along the circle's tangent. The roll swings by up to 0.3 rad.
        const double yaw = (0.6 * t + kPi / 2) / 2, roll = 0.3 * std::sin(1.3 * t) / 2;
        // Rolls about x first, then yaws about z.
        const auto q = Multiply({std::cos(yaw), 0, 0, std::sin(yaw)}, {std::cos(roll), std::sin(roll), 0, 0});
        // Fields in order are fov in radians, scale, rotation and position: at t = 0 the fov is 55
        // degrees, about 0.96 rad. The position circles at radius 12 about z and climbs 0.8 units
        // per second.
        frames.push_back({static_cast<float>((55 + 15 * std::sin(0.4 * t)) / kDegrees), 1,
                          {float(q[0]), float(q[1]), float(q[2]), float(q[3])},
                          {float(12 * std::cos(0.6 * t)), float(12 * std::sin(0.6 * t)), float(0.8 * t)}});
    }
    return frames;
}

// The columns of the rotation matrix of `q` (normalised): the camera's axes.
std::array<std::array<double, 3>, 3> Axes(const Quaternion& r) {
    // Dividing by the length gives orthonormal axes even when a frame's quaternion is not of unit
    // length.
    const double n = std::sqrt(double(r[0]) * r[0] + double(r[1]) * r[1] + double(r[2]) * r[2] + double(r[3]) * r[3]);
    const double w = r[0] / n, x = r[1] / n, y = r[2] / n, z = r[3] / n;
    // Each inner array is one column of the standard rotation matrix, that is, the image of the x,
    // y or z axis.
    return {{{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
             {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
             {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}}};
}

// atan2 of the cross product's length and the dot product stays accurate near 0 and 180 degrees,
// where acos does not. Neither vector needs to be unit length, because both terms scale by the
// same product of lengths.
double AngleDegrees(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    const std::array<double, 3> cross{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double sine = std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
    return std::atan2(sine, a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) * kDegrees;
}

// What fxcam make writes from `text` against the flight, sample by sample:
// the largest distance, turn of any of the camera's axes, and change of fov.
struct Misfit {
    // Maxima over the compared samples: position in world units, angle and fov in degrees.
    double position = 0, angle = 0, fov = 0;
    // Kept apart from the maxima because the comparison stops at the shorter of the two sequences,
    // so extra or missing frames show only here.
    std::size_t madeFrames = 0;
};

// Parses and samples the written text, then pairs made and flight frames index by index.
Misfit MakeAndCompare(const std::string& text, const std::vector<CameraFrame>& flight) {
    const std::vector<CameraFrame> made = tools::SampleCameraKeys(tools::ParseCameraKeys(text, "out.toml"));
    Misfit misfit{0, 0, 0, made.size()};
    for (std::size_t k = 0; k < flight.size() && k < made.size(); ++k) {
        const auto &a = made[k], &b = flight[k];
        misfit.position =
            std::max(misfit.position, std::hypot(double(a.position[0]) - b.position[0],
                                                 double(a.position[1]) - b.position[1],
                                                 double(a.position[2]) - b.position[2]));
        const auto axesA = Axes(a.rotation), axesB = Axes(b.rotation);
        // Takes the worst of the three axes, so a roll about the forward axis shows in the other
        // two even when forward matches.
        for (int i = 0; i < 3; ++i) misfit.angle = std::max(misfit.angle, AngleDegrees(axesA[i], axesB[i]));
        // Frames hold fov in radians, so the difference is converted to degrees and later checked
        // against the angle tolerance.
        misfit.fov = std::max(misfit.fov, std::fabs(double(a.fov) - b.fov) * kDegrees);
    }
    return misfit;
}

TEST(FxcamKeys, FlightsComeBackFromFewKeysWithinTheTolerance) {
    // The first field is the bpm that is passed on to FormatCameraKeys below.
    const BeatGrid quarters{120, 1, 4}, triplets{100, 1, 3};
    // Each setting is a position tolerance in world units, an angle tolerance in degrees and an
    // optional grid for key times.
    const struct {
        const char* name;
        double position, angle;
        const BeatGrid* grid;
    } settings[] = {
        {"default", 0.5, 1, nullptr},
        {"tight", 0.02, 0.05, nullptr},
        {"1/4 beat at 120 bpm", 0.5, 1, &quarters},
        {"1/3 beat at 100 bpm", 0.1, 0.2, &triplets},
    };
    const struct {
        const char* name;
        std::vector<CameraFrame> frames;
    } flights[] = {{"keyframed", KeyframedFlight()}, {"helix", HelixFlight()}};
    for (const auto& flight : flights) {
        // The default setting comes before tight in the array, so its key count is already set
        // when tight is compared with it.
        std::size_t defaultKeys = 0;
        for (const auto& setting : settings) {
            SCOPED_TRACE(std::string(flight.name) + ", " + setting.name);
            // 25 is the flights' sample rate in Hz.
            const FlightKeysOptions options{25, setting.position, setting.angle, setting.grid};
            const tools::FlightKeys result = FlightToKeys(flight.frames, options);
            const std::vector<tools::CameraKey>& keys = result.keys.keys;
            // A bpm of 0 is passed when there is no grid.
            const std::string text = FormatCameraKeys(result.keys, "test", setting.grid ? setting.grid->bpm : 0);
            const Misfit misfit = MakeAndCompare(text, flight.frames);
            // FlightToKeys judges its own fit as well, and that fit must agree with the check made
            // here on the written text.
            EXPECT_TRUE(result.fit.Within()) << result.fit.ratio << " at " << result.fit.time;
            EXPECT_LE(misfit.position, setting.position);
            EXPECT_LE(misfit.angle, setting.angle);
            EXPECT_LE(misfit.fov, setting.angle);
            // Playback must cover every recorded sample.
            EXPECT_GE(misfit.madeFrames, flight.frames.size());
            // With a grid, the last key may be rounded up to the next grid step, which allows up
            // to Step() * 25 extra samples.
            EXPECT_LE(misfit.madeFrames, flight.frames.size() + (setting.grid ? setting.grid->Step() * 25 : 0));
            // Fewer than a quarter of the samples may become keys; for the helix's 250 samples
            // that means at most 62 keys.
            EXPECT_LT(keys.size(), flight.frames.size() / 4) << keys.size() << " keys";
            if (setting.grid == nullptr && setting.position == 0.5) defaultKeys = keys.size();
            // Tighter tolerances without a grid must need more keys than the default.
            if (setting.position < 0.5 && setting.grid == nullptr) {
                EXPECT_GT(keys.size(), defaultKeys);
            }
            if (setting.grid != nullptr)
                for (const tools::CameraKey& key : keys) {
                    // Each key time must be a whole number of grid steps, to within 1e-9 of a
                    // step.
                    const double steps = key.time / setting.grid->Step();
                    EXPECT_NEAR(steps, std::round(steps), 1e-9) << key.time;
                }
        }
    }
}

// A flight that jumps back and forth every sample: every sample is a key, and
// a grid of whole seconds cannot follow it, which the fit says.
TEST(FxcamKeys, AFlightTooQuickForTheGridIsKeyedAsWellAsItCanBeAndSaysSo) {
    // 50 samples alternating between x = -2 and x = 2, a jump of 4 units at each sample, with
    // fixed fov and identity rotation.
    std::vector<CameraFrame> flight;
    for (int k = 0; k < 50; ++k) flight.push_back({1, 1, {1, 0, 0, 0}, {k % 2 == 0 ? -2.0f : 2.0f, 0, 0}});
    // No curve through fewer keys stays within 0.5 of a 4-unit jump at every sample, so each
    // sample must be a key.
    const tools::FlightKeys everySample = FlightToKeys(flight, {25, 0.5, 1, nullptr});
    EXPECT_TRUE(everySample.fit.Within());
    EXPECT_EQ(everySample.keys.keys.size(), flight.size());

    const BeatGrid seconds{60, 1, 1};
    // Key times may only fall on whole seconds here, so a few keys have to stand for 50
    // alternating samples.
    const tools::FlightKeys gridded = FlightToKeys(flight, {25, 0.5, 1, &seconds});
    EXPECT_FALSE(gridded.fit.Within());
    // The fit reports the position miss above the 0.5 tolerance instead of throwing.
    EXPECT_GT(gridded.fit.position, 0.5);
    for (const tools::CameraKey& key : gridded.keys.keys) EXPECT_EQ(key.time, std::round(key.time));
    // The last sample is 49 / 25 = 1.96 s, so the last key is rounded up to the next whole second.
    EXPECT_EQ(gridded.keys.keys.back().time, 2);  // the flight ends at 1.96 s
}

TEST(FxcamKeys, ShortFlightsKeepEverySample) {
    const CameraFrame a{1, 1, {1, 0, 0, 0}, {1, 2, 3}}, b{1.2f, 1, {0, 1, 0, 0}, {4, 5, 6}};
    // One-frame and two-frame flights, with default options.
    for (const std::vector<CameraFrame>& flight : {std::vector<CameraFrame>{a}, std::vector<CameraFrame>{a, b}}) {
        const tools::FlightKeys result = FlightToKeys(flight, {});
        EXPECT_EQ(result.keys.keys.size(), flight.size());
        EXPECT_TRUE(result.fit.Within());
        // An empty header and a bpm of 0; playback must give back exactly as many frames as went
        // in.
        EXPECT_EQ(MakeAndCompare(FormatCameraKeys(result.keys, "", 0), flight).madeFrames, flight.size());
    }
}

TEST(FxcamKeys, FramesThatCannotBeKeysAreRefusedByIndex) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const CameraFrame good{1, 1, {1, 0, 0, 0}, {0, 0, 0}};
    // The bad frame is third of four, and the messages name it frame 2, so frames are counted from
    // zero.
    const std::pair<CameraFrame, const char*> cases[] = {
        {{1, 1, {1, 0, 0, 0}, {0, nan, 0}}, "frame 2: position"},
        {{1, 1, {1, 0, 0, 0}, {0, 0, 3.3e38f}}, "frame 2: position"},
        {{1, 1, {1, 0, std::numeric_limits<float>::infinity(), 0}, {0, 0, 0}}, "frame 2: rotation"},
        {{1, 1, {0, 0, 0, 0}, {0, 0, 0}}, "frame 2: rotation must not be zero"},
        {{0, 1, {1, 0, 0, 0}, {0, 0, 0}}, "frame 2: fov"},
        {{3.2f, 1, {1, 0, 0, 0}, {0, 0, 0}}, "frame 2: fov"},
        {{nan, 1, {1, 0, 0, 0}, {0, 0, 0}}, "frame 2: fov"},
    };
    // Each case must throw CameraKeyError whose message contains the expected text; returning
    // normally is a failure.
    for (const auto& [bad, fault] : cases) {
        try {
            FlightToKeys(std::vector<CameraFrame>{good, good, bad, good}, {});
            ADD_FAILURE() << "accepted: " << fault;
        } catch (const CameraKeyError& error) {
            EXPECT_NE(std::string(error.what()).find(fault), std::string::npos) << error.what();
        }
    }
}

TEST(FxcamKeys, FormattedKeysReadBackAsTheKeys) {
    // Edge values: a non-integer rate, z as up, very small and very large coordinates, a fov near
    // 180, an eased key, and both the target and the rotation form.
    const CameraKeys keys = tools::ParseCameraKeys(R"(
        rate = 29.97
        up = [0, 0, 1]
        [[key]]
        time = 0
        position = [1e-7, -0.1, 123456.7]
        target = [0, 5, 0]
        fov = 33.3
        ease = "in-out"
        [[key]]
        time = 0.1
        position = [1e30, -2, 3]
        rotation = [0.5, -0.5, 0.5, 0.5]
        fov = 179.5)",
                                                   "in.toml");
    // The header holds a newline and a 0x01 control character; 90 is the bpm.
    const std::string text = FormatCameraKeys(keys, "made by\na test\x01", 90);
    // The header's second line becomes its own comment line, with the control character written as
    // '?'.
    EXPECT_NE(text.find("# a test?\n"), std::string::npos) << text;
    // At 90 bpm, 0.1 s is 0.1 * 90 / 60 = 0.15 beats, which is added as a trailing comment.
    EXPECT_NE(text.find("time = 0.1  # beat 0.15\n"), std::string::npos) << text;
    const CameraKeys back = tools::ParseCameraKeys(text, "out.toml");
    // Exact equality here means the text keeps every digit needed to read back the same values,
    // 1e30 and 123456.7 included.
    EXPECT_EQ(back.rate, keys.rate);
    EXPECT_EQ(back.up, keys.up);
    EXPECT_EQ(back.interpolation, keys.interpolation);
    ASSERT_EQ(back.keys.size(), keys.keys.size());
    for (std::size_t i = 0; i < keys.keys.size(); ++i) {
        const tools::CameraKey &a = keys.keys[i], &b = back.keys[i];
        EXPECT_EQ(a.time, b.time);
        EXPECT_EQ(a.position, b.position);
        EXPECT_EQ(a.target, b.target);
        // Rotations are compared only to within 1e-7, while every other field must match exactly.
        for (std::size_t c = 0; c < 4; ++c) EXPECT_NEAR(a.rotation[c], b.rotation[c], 1e-7);
        EXPECT_EQ(a.fovDegrees, b.fovDegrees);
        EXPECT_EQ(a.easeInOut, b.easeInOut);
    }
}

}  // namespace
}  // namespace fx
