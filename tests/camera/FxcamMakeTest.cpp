// Keyframes written by fxcam make play back in CamReader at the key poses.
#include <gtest/gtest.h>

#include <cmath>

#include "CameraFileFixture.h"
#include "camera/CamReader.h"
#include "camera/CameraPath.h"
#include "common/CameraFileWriter.h"
#include "common/CameraKeys.h"
#include "support/RecordingHost.h"

namespace fx {
namespace {

using tools::CameraKeyError;
using tools::ParseCameraKeys;
using tools::SampleCameraKeys;

// Keys at 0, 1 and 2.5 s sampled at 4 Hz give 2.5 * 4 + 1 = 11 frames, each key falling on a
// sample.
const char* const kKeys = R"(
rate = 4
[[key]]
time = 0.0
position = [0, 2, -10]
target = [0, 0, 0]
fov = 60
[[key]]
time = 1.0
position = [10, 5, 3]
target = [1, -1, 2]
fov = 45
[[key]]
time = 2.5
position = [-3, 0.5, 7]
target = [-3, 0.5, 20]
fov = 90
)";

// Eye position plus unit forward and up directions, all in world space.
struct Pose {
    Point3 eye, forward, up;
};

// Camera position and the world directions of the camera's z (forward) and y (up) axes.
Pose PoseOf(const CameraRecord& camera) {
    // The inverse maps camera space to world space, so the camera-space origin maps to the eye.
    Matrix toWorld = camera.matrix;
    VorlamMatrixInvert(&toWorld);
    const auto& m = camera.matrix.m;
    // Points are row vectors multiplied on the left; forward and up are the matrix's third and
    // second columns.
    return {Point3{0, 0, 0} * toWorld, {m[0][2], m[1][2], m[2][2]}, {m[0][1], m[1][1], m[2][1]}};
}

// A zero vector gives NaN components; callers pass a direction between two distinct points.
Point3 Normalised(Point3 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

// With TStart at 10, the file's time 0 plays at render time 10, so each key is checked at 10 + its
// time.
TEST(FxcamMake, CamReaderPlaysTheKeyPosesAtTheKeyTimes) {
    const tools::CameraKeys keys = ParseCameraKeys(kKeys, "keys.toml");
    const std::vector<CameraFrame> frames = SampleCameraKeys(keys);
    ASSERT_EQ(frames.size(), 11u);  // 0 to 2.5 s at 4 Hz
    // The sampled frames are encoded into a temporary file that the reader loads by path.
    const test::TempFile file(tools::EncodeCameraFile(frames));

    test::RecordingHost host;
    CamReader reader;
    // Parameters are set before Init, which reads them; no host messages means Init raised no
    // complaint.
    reader.SetParameter("File", {file.path(), nullptr});
    reader.SetParameter("Hz", {"4", nullptr});
    reader.SetParameter("TStart", {"10", nullptr});
    reader.Init(&host);
    ASSERT_TRUE(host.messages.empty());
    for (const tools::CameraKey& key : keys.keys) {
        reader.Render(&host, 10 + static_cast<float>(key.time), 0);
        const Pose pose = PoseOf(*reader.camera);
        const auto& p = key.position;
        EXPECT_NEAR(pose.eye.x, p[0], 1e-4) << key.time;
        EXPECT_NEAR(pose.eye.y, p[1], 1e-4) << key.time;
        EXPECT_NEAR(pose.eye.z, p[2], 1e-4) << key.time;
        // Every key in kKeys has a target, so dereferencing the optional is valid here.
        const Point3 toward = Normalised({(*key.target)[0] - p[0], (*key.target)[1] - p[1], (*key.target)[2] - p[2]});
        EXPECT_NEAR(pose.forward.x, toward.x, 1e-5) << key.time;
        EXPECT_NEAR(pose.forward.y, toward.y, 1e-5) << key.time;
        EXPECT_NEAR(pose.forward.z, toward.z, 1e-5) << key.time;
        // Level camera: no roll, scene up above the horizon of the picture.
        const Point3 right{reader.camera->matrix.m[0][0], reader.camera->matrix.m[1][0], reader.camera->matrix.m[2][0]};
        EXPECT_NEAR(right.y, 0, 1e-5) << key.time;
        EXPECT_GT(pose.up.y, 0) << key.time;
        // The reader reports fov in degrees, the same unit as the key.
        EXPECT_NEAR(reader.camera->fov, key.fovDegrees, 1e-3) << key.time;
    }
    reader.Close(&host);
}

// A rotation of length 2 must be stored as the unit identity. The point (1, 2, 3) must come out as
// (1, 3, -2), so file axes are (x, z, -y). A fov of 30 degrees is 0.5235988 rad.
TEST(FxcamMake, RotationKeysAreStoredNormalisedAndPointsInFileAxes) {
    const auto keys = ParseCameraKeys(R"(
        [[key]]
        time = 0
        position = [1, 2, 3]
        rotation = [2, 0, 0, 0]
        fov = 30)",
                                      "one.toml");
    const std::vector<CameraFrame> frames = SampleCameraKeys(keys);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].rotation, (Quaternion{1, 0, 0, 0}));
    EXPECT_EQ(frames[0].position, (Position{1, 3, -2}));
    EXPECT_EQ(frames[0].scale, 1);
    EXPECT_NEAR(frames[0].fov, 0.5235988f, 1e-7);
}

// A recorded camera written as a frame plays back as the same camera: frames
// from looking at a point, a camera flown off the identity, and a scaled one.
TEST(FxcamMake, FrameOfRecordPlaysBackAsTheRecord) {
    // A one-frame path whose frame is replaced for each source.
    CameraPath path;
    path.frameCount = 1;
    path.frames = std::make_unique<CameraFrame[]>(1);
    std::vector<CameraFrame> sources = SampleCameraKeys(ParseCameraKeys(kKeys, "keys.toml"));
    // Two extra frames: a quarter-turn quaternion, and a frame with scale 2.5 and a quaternion
    // that is not of unit length.
    sources.push_back({1.2f, 1, {0.5f, 0.5f, -0.5f, 0.5f}, {3, -4, 5}});
    sources.push_back({0.7f, 2.5f, {0.9f, 0.1f, 0.3f, -0.2f}, {1, 2, 3}});
    for (const CameraFrame& source : sources) {
        path.frames[0] = source;
        // Starts from an identity matrix and a fov of 90, so any change comes from the sampled
        // frame.
        CameraRecord played{kIdentityMatrix, 90, 1, 200, 640, 480};
        SampleCameraPath(path, 0, 25, 0, played);
        // Converts the played record back into a frame; replaying that frame must reproduce the
        // same record.
        path.frames[0] = tools::FrameOfRecord(played);
        // Zero-initialised, so nothing carries over from the first playback.
        CameraRecord replayed{};
        SampleCameraPath(path, 0, 25, 0, replayed);
        EXPECT_NEAR(replayed.fov, played.fov, 1e-4f);
        // Rows 0 to 3 and columns 0 to 2 must agree to within 1e-4, which covers scale as well as
        // rotation.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 3; ++column)
                EXPECT_NEAR(replayed.matrix.m[row][column], played.matrix.m[row][column], 1e-4f)
                    << "row " << row << " column " << column;
    }
}

TEST(FxcamMake, KeyFilesThatCannotBeUsedNameTheirFault) {
    // A key with time and position only; each case adds to it or breaks it.
    const std::string key = "[[key]]\ntime = 0\nposition = [0, 0, 0]\n";
    // Each case is a text and a part of the error it must raise. Keys are counted from 1, so a
    // second key at time 0 is key 2. A rate of 1e9 over 100 s would be 1e11 samples, past the 10
    // million in the message. Line-numbered messages begin with the name given to ParseCameraKeys.
    const std::pair<std::string, std::string> cases[] = {
        {"rate = 4\n", "no [[key]]"},
        {key + "target = [0, 0, 1]\n", "key 1: fov"},
        {key + "fov = 60\n", "target or rotation"},
        {key + "fov = 60\ntarget = [0, 0, 1]\nrotation = [1, 0, 0, 0]\n", "target or rotation"},
        {key + "fov = 60\ntarget = [0, 0, 0]\n", "own position"},
        {key + "fov = 60\ntarget = [0, 5, 0]\n", "parallel to up"},
        {key + "fov = 60\ntarget = [0, 0, 1, 2]\n", "array of 3"},
        {key + "fov = 60\nrotation = [0, 0, 0, 0]\n", "must not be zero"},
        {key + "fov = 200\ntarget = [0, 0, 1]\n", "between 0 and 180"},
        {key + "fov = 60\ntarget = [0, 0, 1]\n" + key + "fov = 60\ntarget = [0, 0, 1]\n", "key 2: time"},
        {"rate = 0\n" + key + "fov = 60\ntarget = [0, 0, 1]\n", "rate must be positive"},
        {"rate = 1e9\n[[key]]\ntime = 100\nposition = [0, 0, 0]\nfov = 60\ntarget = [0, 0, 1]\n", "10 million"},
        {"rate = = 4\n", "bad.toml:1:"},
        // Unknown keys by their line, as written, with the key they stand for.
        {"rate = 4\n[[key]]\ntime = 0\npos = [0, 0, 0]\n", "bad.toml:4: unknown key 'pos' in [[key]] (position?)"},
        {"rat = 4\n", "bad.toml:1: unknown key 'rat' (rate?)"},
        {key + "fov = 60\ntarget = [0, 0, 1]\nlook = 1\n", "bad.toml:6: unknown key 'look' in [[key]]"},
        {"rate = 4\n[[key]]\ntime = 0\nposition = [0, 0, 0]\ntarget = [0, 0, 1]\n", "bad.toml:2: key 1: fov is missing"},
        {"[[key]]\ntime = 0\nfov = 60\ntarget = [0, 0, 1]\n", "key 1: position is missing"},
        {key + "fov = 60\ntarget = [0, 0, 1]\nease = \"slow\"\n", "bad.toml:6: key 1: ease must be one of \"none\", \"in-out\""},
        {"interpolation = \"cubic\"\n" + key + "fov = 60\ntarget = [0, 0, 1]\n", "bad.toml:1: interpolation must be one of"},
    };
    // Each text must throw CameraKeyError whose message contains the expected fault; returning
    // normally is a failure.
    for (const auto& [text, fault] : cases) {
        try {
            ParseCameraKeys(text, "bad.toml");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const CameraKeyError& error) {
            EXPECT_NE(std::string(error.what()).find(fault), std::string::npos) << error.what();
        }
    }
}

// Key times fall on samples (rate 100): frames k - 1, k, k + 1 around a key
// give the velocity just before and just after it.
const char* const kUnevenKeys = R"(
rate = 100
[[key]]
time = 0
position = [0, 0, -10]
rotation = [1, 0, 0, 0]
fov = 60
[[key]]
time = 1
position = [10, 2, 0]
rotation = [0.9, 0.1, 0.3, 0.2]
fov = 40
[[key]]
time = 3
position = [0, 1, 10]
rotation = [0.2, 0.7, 0.1, 0.6]
fov = 70
[[key]]
time = 3.5
position = [-2, 0, 9]
rotation = [0.5, 0.5, 0.5, 0.5]
fov = 50
)";

// The difference is taken in double, so float rounding in the inputs is not made worse by
// subtraction.
std::array<double, 3> Step(const Position& from, const Position& to) {
    return {double(to[0]) - from[0], double(to[1]) - from[1], double(to[2]) - from[2]};
}
double Length(const std::array<double, 3>& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
// Length of the difference between two steps, the change of velocity per sample.
double Jump(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return Length({a[0] - b[0], a[1] - b[1], a[2] - b[2]});
}
// The rotation from `a` to `b` as a vector (angle about the axis), sign-blind.
std::array<double, 3> Turn(const Quaternion& a, const Quaternion& b) {
    // w and v are the scalar and vector parts of conj(a) * b, the rotation from a to b in a's
    // frame.
    const double w = double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2] + double(a[3]) * b[3];
    const std::array<double, 3> v{double(a[0]) * b[1] - double(a[1]) * b[0] - double(a[2]) * b[3] + double(a[3]) * b[2],
                                  double(a[0]) * b[2] + double(a[1]) * b[3] - double(a[2]) * b[0] - double(a[3]) * b[1],
                                  double(a[0]) * b[3] - double(a[1]) * b[2] + double(a[2]) * b[1] - double(a[3]) * b[0]};
    // q and -q are the same rotation; flipping the sign to make w non-negative picks the shorter
    // way round. For the small turn between neighbouring samples, 2 sin(theta / 2) is close to
    // theta, so twice v is about angle times axis.
    const double sign = w < 0 ? -1 : 1;
    return {sign * 2 * v[0], sign * 2 * v[1], sign * 2 * v[2]};
}

// Fields are position and turn velocity jumps per second, the slowest speed just after a key, and
// the largest key-to-frame distance.
struct KeyMotion {
    double positionJump = 0, turnJump = 0, speed = 0, passMiss = 0;
};

// The largest change of velocity (position and rotation) across the inner
// keys, the slowest speed at them, and how far a frame at a key is from it.
KeyMotion MotionAtKeys(const tools::CameraKeys& keys) {
    const std::vector<CameraFrame> frames = SampleCameraKeys(keys);
    KeyMotion motion;
    // Starts very large so the minimum can only fall; it stays at 1e9 when no key has frames on
    // both sides.
    motion.speed = 1e9;
    for (const tools::CameraKey& key : keys.keys) {
        // The frame index of the key's time; at rate 100, keys at 0, 1, 3 and 3.5 s give frames 0,
        // 100, 300 and 350.
        const auto k = static_cast<std::size_t>(std::lround(key.time * keys.rate));
        // The key is given in key axes, so it is converted to file axes before being compared with
        // the frame.
        motion.passMiss = std::max(motion.passMiss, Length(Step(tools::ToFileAxes(key.position), frames[k].position)));
        // The first and last keys lack a frame on one side, so only the miss distance is checked
        // for them.
        if (k == 0 || k + 1 >= frames.size()) continue;
        const auto before = Step(frames[k - 1].position, frames[k].position);
        const auto after = Step(frames[k].position, frames[k + 1].position);
        // Multiplying by the rate turns a change per sample into a change per second.
        motion.positionJump = std::max(motion.positionJump, Jump(before, after) * keys.rate);
        motion.speed = std::min(motion.speed, Length(after) * keys.rate);
        const auto turnBefore = Turn(frames[k - 1].rotation, frames[k].rotation);
        const auto turnAfter = Turn(frames[k].rotation, frames[k + 1].rotation);
        motion.turnJump = std::max(motion.turnJump, Jump(turnBefore, turnAfter) * keys.rate);
    }
    return motion;
}

// The first keys have no interpolation line; the second are the same keys with catmull-rom asked
// for.
TEST(FxcamMake, CatmullRomPassesThroughTheKeysWithoutAVelocityKink) {
    const tools::CameraKeys linear = ParseCameraKeys(kUnevenKeys, "keys.toml");
    const tools::CameraKeys smooth =
        ParseCameraKeys(std::string("interpolation = \"catmull-rom\"\n") + kUnevenKeys, "keys.toml");
    const KeyMotion kinked = MotionAtKeys(linear);
    const KeyMotion motion = MotionAtKeys(smooth);
    // The linear path turns sharply at its keys (several units per second)...
    EXPECT_GT(kinked.positionJump, 5);
    EXPECT_GT(kinked.turnJump, 0.5);
    // ...the smooth one only changes velocity by its acceleration over 10 ms.
    EXPECT_LT(motion.positionJump, 0.5);
    EXPECT_LT(motion.turnJump, 0.1);
    // Speed above 1 shows the curve keeps moving through its keys rather than stopping at them.
    EXPECT_GT(motion.speed, 1);
    EXPECT_LT(motion.passMiss, 1e-5);
    // Rotations pass through their keys too.
    const std::vector<CameraFrame> frames = SampleCameraKeys(smooth);
    for (const tools::CameraKey& key : smooth.keys)
        EXPECT_LT(Length(Turn(key.rotation, frames[static_cast<std::size_t>(std::lround(key.time * 100))].rotation)),
                  1e-5)
            << key.time;
}

TEST(FxcamMake, EasedKeysAreReachedAtRest) {
    // Easing must bring the camera to rest at keys in both interpolations.
    for (const char* interpolation : {"linear", "catmull-rom"}) {
        std::string text = std::string("interpolation = \"") + interpolation + "\"\n" + kUnevenKeys;
        // The inserted line is 16 characters long, so adding 16 brings at back to the same "fov =
        // ", and the next search from at + 1 moves past it.
        for (std::size_t at = text.find("fov = "); at != std::string::npos; at = text.find("fov = ", at + 1))
            text.insert(at, "ease = \"in-out\"\n"), at += 16;
        const tools::CameraKeys keys = ParseCameraKeys(text, "eased.toml");
        const KeyMotion motion = MotionAtKeys(keys);
        // At rest but for the acceleration over the 10 ms of a frame.
        EXPECT_LT(motion.speed, 0.5) << interpolation;
        EXPECT_LT(motion.positionJump, 2) << interpolation;
        EXPECT_LT(motion.passMiss, 1e-5) << interpolation;
    }
}

TEST(FxcamMake, SmoothLookAtKeysKeepLookingAtTheSplinedTarget) {
    // All three keys look at the origin, so every frame in between must look there too.
    const auto keys = ParseCameraKeys(R"(
        interpolation = "catmull-rom"
        rate = 10
        [[key]]
        time = 0
        position = [0, 2, -10]
        target = [0, 0, 0]
        fov = 60
        [[key]]
        time = 1
        position = [10, 2, 0]
        target = [0, 0, 0]
        fov = 60
        [[key]]
        time = 2
        position = [0, 2, 10]
        target = [0, 0, 0]
        fov = 60)",
                                      "look.toml");
    const std::vector<CameraFrame> frames = SampleCameraKeys(keys);
    const test::TempFile file(tools::EncodeCameraFile(frames));
    test::RecordingHost host;
    CamReader reader;
    reader.SetParameter("File", {file.path(), nullptr});
    reader.SetParameter("Hz", {"10", nullptr});
    reader.Init(&host);
    // Renders 0 to 1.9 s in steps of 0.1 s, so frames between keys are checked as well as the
    // keys.
    for (int k = 0; k < 20; ++k) {
        reader.Render(&host, k / 10.0f, 0);
        const Pose pose = PoseOf(*reader.camera);
        // The unit direction from the eye to the origin.
        const Point3 toward = Normalised({-pose.eye.x, -pose.eye.y, -pose.eye.z});
        // Unit forward dotted with that direction must be 1 to within 1e-5, meaning both point the
        // same way.
        EXPECT_NEAR(pose.forward.x * toward.x + pose.forward.y * toward.y + pose.forward.z * toward.z, 1, 1e-5) << k;
    }
    reader.Close(&host);
}

}  // namespace
}  // namespace fx
