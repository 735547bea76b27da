/*
 * Tests of camera path sampling: quaternion slerp, position lerp, and SampleCameraPath, which
 * turns the frames of a CameraPath into a view matrix and fov in a CameraRecord. MakePath builds
 * the paths in memory without the file loader. Each sample starts from a fixed record so the
 * fields it should keep can be checked. The expected values come from separate helpers: Eye
 * inverts the view to find the camera's world position, Rotate applies a quaternion directly, and
 * ToEngine swaps file axes to engine axes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CameraFileFixture.h"
#include "camera/CameraPath.h"

namespace fx {
namespace {

using test::Frame;

// Degrees per radian, as 360 times 1/(2π).
constexpr float kDegreesPerRadian = 360 * 0.15915498f;

CameraPath MakePath(const std::vector<CameraFrame>& frames) {
    CameraPath path;
    path.frameCount = static_cast<std::uint32_t>(frames.size());
    // frameCount and the array must agree; the path owns the array through frames.
    path.frames.reset(new CameraFrame[frames.size()]);
    std::copy(frames.begin(), frames.end(), path.frames.get());
    return path;
}

CameraRecord Sample(const CameraPath& path, float time, float tStart = 0, float hz = 25) {
    // Fov 90, near 1, far 200 and 640x480, so the test can check which fields a sample overwrites
    // and which it keeps.
    CameraRecord camera{kIdentityMatrix, 90, 1, 200, 640, 480};
    SampleCameraPath(path, tStart, hz, time, camera);
    return camera;
}

// Where the view matrix puts the camera: the world point that maps to the origin.
Point3 Eye(const CameraRecord& camera) {
    // Inverting the view gives camera to world, and the origin mapped through it is the eye.
    Matrix toWorld = camera.matrix;
    VorlamMatrixInvert(&toWorld);
    return Point3{0, 0, 0} * toWorld;
}

// q v q* for a unit quaternion q = (w, x, y, z).
Point3 Rotate(const Quaternion& q, Point3 v) {
    const float w = q[0], x = q[1], y = q[2], z = q[3];
    // t = 2 (q.xyz x v); v' = v + w t + q.xyz x t
    const Point3 t{2 * (y * v.z - z * v.y), 2 * (z * v.x - x * v.z), 2 * (x * v.y - y * v.x)};
    return {v.x + w * t.x + (y * t.z - z * t.y), v.y + w * t.y + (z * t.x - x * t.z),
            v.z + w * t.z + (x * t.y - y * t.x)};
}

// File axes to the engine's: (a, b, c) -> (a, -c, b).
Point3 ToEngine(Point3 p) { return {p.x, -p.z, p.y}; }

// Only the first three columns are compared.
void ExpectMatrixNear(const Matrix& actual, const Matrix& expected, float tolerance) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << r << ',' << c;
}

TEST(SlerpRotation, HalfwayBetweenIdentityAndAQuarterTurnIsAnEighthTurn) {
    const float s = std::sqrt(0.5f);
    // A quarter turn about x is (cos π/4, sin π/4, 0, 0); halfway lies at π/8 = 0.3926991.
    const Quaternion q = SlerpRotation({1, 0, 0, 0}, {s, s, 0, 0}, 0.5f);
    EXPECT_NEAR(q[0], std::cos(0.3926991f), 1e-6);
    EXPECT_NEAR(q[1], std::sin(0.3926991f), 1e-6);
    EXPECT_EQ(q[2], 0);
    EXPECT_EQ(q[3], 0);
}

// q and -q are the same rotation; taking the shorter arc keeps every blend equal to b.
TEST(SlerpRotation, TakesTheShorterArcSoOppositeSignsGiveAConstantRotation) {
    const Quaternion b{0.5f, 0.5f, 0.5f, 0.5f};
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        const Quaternion q = SlerpRotation({-0.5f, -0.5f, -0.5f, -0.5f}, b, t);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(q[static_cast<std::size_t>(i)], 0.5f) << t;
    }
}

TEST(SlerpRotation, NearlyEqualRotationsBlendLinearly) {
    const Quaternion cases[][2] = {
        // In floats the smallest angle above 0 is arccos(0.99999994) = 0.00035,
        // so only a dot product of 1 or more blends linearly.
        {{1, 0, 0, 0}, {1, 1e-5f, 0, 0}},                // dot exactly 1
        {{1.0000001f, 0, 0, 0}, {1.0000001f, 0, 0, 0}},  // dot above 1: no arccos
    };
    for (const auto& [a, b] : cases) {
        const float t = 0.25f;
        const Quaternion q = SlerpRotation(a, b, t);
        // Per-component blend with no renormalisation, matched exactly.
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(q[i], (1 - t) * a[i] + t * b[i]) << i;
    }
}

TEST(LerpPosition, BlendsEachComponent) {
    // (0, 10, -4) toward (4, 20, 4) at 0.25 adds a quarter of (4, 10, 8): (1, 12.5, -2).
    EXPECT_EQ(LerpPosition({0, 10, -4}, {4, 20, 4}, 0.25f), (Position{1, 12.5f, -2}));
}

TEST(SampleCameraPath, ConvertsAFrameToAViewMatrixInEngineAxes) {
    // Unit quaternions: the rotation part maps world axis e_i to the camera
    // axes of q' e_i q'*, with q' the frame's rotation in engine axes.
    const Quaternion rotations[] = {
        {1, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.8f, 0, 0.6f, 0}, {0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f}};
    for (const Quaternion& r : rotations) {
        const CameraRecord camera = Sample(MakePath({Frame(1.0f, r, {1, 2, 3})}), 0);
        // The frame's rotation in engine axes, (w, x, y, z) -> (w, x, -z, y), the same swap as for
        // positions.
        const Quaternion engine{r[0], r[1], -r[3], r[2]};
        const Point3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int i = 0; i < 3; ++i) {
            const Point3 expected = ToEngine(Rotate(engine, axes[i]));
            EXPECT_NEAR(camera.matrix.m[i][0], expected.x, 1e-5) << i;
            EXPECT_NEAR(camera.matrix.m[i][1], expected.y, 1e-5) << i;
            EXPECT_NEAR(camera.matrix.m[i][2], expected.z, 1e-5) << i;
        }
        // File position (1, 2, 3) is the engine eye (1, -3, 2).
        const Point3 eye = Eye(camera);
        EXPECT_NEAR(eye.x, 1, 1e-5);
        EXPECT_NEAR(eye.y, -3, 1e-5);
        EXPECT_NEAR(eye.z, 2, 1e-5);
        // fov is converted from radians to degrees; near, far and size pass through.
        EXPECT_EQ(camera.fov, 1.0f * 360 * 0.15915498f);
        EXPECT_EQ(camera.nearPlane, 1);
        EXPECT_EQ(camera.farPlane, 200);
        EXPECT_EQ(camera.width, 640);
        EXPECT_EQ(camera.height, 480);
    }
}

// With identity rotation the rows are only the axis change, and the translation row comes from the
// position alone: -(eye (1, -3, 2) through those rows) = (-1, 2, 3), so the old 1000 is gone.
TEST(SampleCameraPath, IdentityRotationGivesTheAxisChangeAndTheOldTranslationPlaysNoPart) {
    CameraRecord camera{kIdentityMatrix, 90, 1, 200, 640, 480};
    camera.matrix.m[3][0] = 1000;
    SampleCameraPath(MakePath({Frame(0, {1, 0, 0, 0}, {1, 2, 3})}), 0, 25, 0, camera);
    ExpectMatrixNear(camera.matrix, Matrix{{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {-1, 2, 3}}}, 0);
}

// Ten frames: frame i at position (i, 0, 0), fov 0.1 i rad, no rotation.
CameraPath TenFrames() {
    std::vector<CameraFrame> frames;
    for (int i = 0; i < 10; ++i) frames.push_back(Frame(0.1f * i, {1, 0, 0, 0}, {static_cast<float>(i), 0, 0}));
    return MakePath(frames);
}

// Frame position f = (time - TStart) * Hz; its integer part, taken unsigned and modulo the count,
// picks the frame, and the fraction blends toward the next, wrapping from the last frame to frame
// 0; e.g. (1.375 - 1) * 4 = 1.5.
TEST(SampleCameraPath, PlaysByTimeSinceTStartAndRepeats) {
    const CameraPath path = TenFrames();
    struct Case {
        float time, hz;
        float x;  // blended position of the frames around it
        const char* what;
    };
    const Case cases[] = {
        {1.0f, 4, 0, "TStart: frame 0"},
        {1.75f, 4, 3, "exactly on frame 3"},
        {1.375f, 4, 1.5f, "halfway between 1 and 2"},
        {3.375f, 4, 4.5f, "f = 9.5: frame 9 and frame 0 half and half"},
        {3.5f, 4, 0, "f = 10: frame 0 again"},
        {0.875f, 4, 0.5f, "f = -0.5: index 0, fraction 0.5"},
        {0.625f, 4, 5.5f, "f = -1.5: index (unsigned)-1 mod 10 = 5, fraction 0.5"},
        {7.0f, 0, 0, "Hz 0 holds frame 0"},
    };
    for (const Case& c : cases) {
        const CameraRecord camera = Sample(path, c.time, 1, c.hz);
        EXPECT_NEAR(Eye(camera).x, c.x, 1e-5) << c.what;
        // fov follows the same blend, 0.1 x radians, converted to degrees.
        EXPECT_NEAR(camera.fov, 0.1f * c.x * kDegreesPerRadian, 1e-4) << c.what;
    }
}

TEST(SampleCameraPath, BlendsRotationsSpherically) {
    const float s = std::sqrt(0.5f);
    const CameraPath quarterTurn = MakePath({Frame(1, {1, 0, 0, 0}, {0, 0, 0}), Frame(1, {s, s, 0, 0}, {0, 0, 0})});
    const CameraPath eighthTurn =
        MakePath({Frame(1, {std::cos(0.3926991f), std::sin(0.3926991f), 0, 0}, {0, 0, 0})});
    // Half a second at 1 Hz between identity and a quarter turn equals a path held at the eighth
    // turn.
    ExpectMatrixNear(Sample(quarterTurn, 0.5f, 0, 1).matrix, Sample(eighthTurn, 0).matrix, 1e-6f);
}

TEST(SampleCameraPath, RotationsOfOppositeSignHoldTheCameraStill) {
    const Quaternion q{0.5f, 0.5f, 0.5f, 0.5f};
    // The second frame is the same rotation with every sign flipped.
    const CameraPath path = MakePath({Frame(1, q, {0, 0, 0}), Frame(1, {-q[0], -q[1], -q[2], -q[3]}, {0, 0, 0})});
    const CameraRecord start = Sample(path, 0, 0, 1);
    for (float time : {0.25f, 0.5f, 0.75f}) ExpectMatrixNear(Sample(path, time, 0, 1).matrix, start.matrix, 1e-6f);
}

TEST(SampleCameraPath, OneFrameGivesTheSameCameraAtEveryTime) {
    const CameraPath path = MakePath({Frame(0.7f, {0.8f, 0, 0.6f, 0}, {1, 2, 3})});
    const CameraRecord first = Sample(path, 0);
    // Negative and very large times all land on the single frame.
    for (float time : {-100.0f, 0.013f, 0.5f, 1e6f}) {
        const CameraRecord camera = Sample(path, time);
        EXPECT_EQ(std::memcmp(&camera, &first, sizeof camera), 0) << time;
    }
}

// Only frame 0's scale multiplies the rows: frame 1, with scale 5, still gives twice the unit
// matrix, and the eye stays at (1, -3, 2) because the translation row is scaled too.
TEST(SampleCameraPath, FirstFramesScaleScalesTheRotationPartWhateverTheFrame) {
    const Quaternion q{0.8f, 0, 0.6f, 0};
    const CameraPath unit = MakePath({Frame(1, q, {1, 2, 3}), Frame(1, q, {1, 2, 3})});
    const CameraPath scaled = MakePath({Frame(1, q, {1, 2, 3}, 2), Frame(1, q, {1, 2, 3}, 5)});
    for (float time : {0.0f, 1.0f}) {  // frame 0, then frame 1
        const Matrix a = Sample(unit, time, 0, 1).matrix;
        const Matrix b = Sample(scaled, time, 0, 1).matrix;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(b.m[r][c], 2 * a.m[r][c]) << time << ' ' << r << c;
        const Point3 eye = Eye(Sample(scaled, time, 0, 1));
        EXPECT_NEAR(eye.x, 1, 1e-5);
        EXPECT_NEAR(eye.y, -3, 1e-5);
        EXPECT_NEAR(eye.z, 2, 1e-5);
    }
}

}  // namespace
}  // namespace fx
