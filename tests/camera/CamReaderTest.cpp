/*
 * Tests of CamReader through its parameter interface and a recording host. They cover the defaults
 * and keys it answers, the camera record's life from Init to Close, the clients it feeds each
 * frame, flying by keys, playing a path loaded from a temporary camera file, and how load failures
 * are reported. Each test drives the reader in the order Init, Render, Close and reads the camera
 * back through GetParameter("Camera"). Key state and input gating are process-wide, so the
 * fixture's TearDown releases every flying key and re-enables input after each test.
 */
#include <gtest/gtest.h>

#include "CameraFileFixture.h"
#include "camera/CamReader.h"
#include "plugin/KeyCodes.h"
#include "support/RecordingHost.h"

namespace fx {
namespace {

using Messages = std::vector<std::string>;
using test::CameraFileBytes;
using test::Frame;
using test::TempFile;

// An effect that records every camera it is handed.
class CameraClient final : public Effect {
public:
    // Every object pushed with empty text under "Camera", in call order, including the null sent
    // at Close.
    std::vector<void*> received;
    const char* GetName() override { return "CameraClient"; }
    void Init(SystemHandler*) override {}
    void Prepare(SystemHandler*) override {}
    void Render(SystemHandler*, float, float) override {}
    void Close(SystemHandler*) override {}
    void SetParameter(const char* name, ParameterValue value) override {
        // Only pushes with empty text count; a value with text under "Camera" is not recorded as a
        // camera.
        if (std::string(name) == "Camera" && value.text.empty()) received.push_back(value.object);
    }
};

// Text parameters go with a null object and object parameters with empty text, which is how
// CameraClient tells the two apart.
void Set(Effect& effect, const char* name, const std::string& text) { effect.SetParameter(name, {text, nullptr}); }
void SetObject(Effect& effect, const char* name, void* object) { effect.SetParameter(name, {"", object}); }

// Returns only the text part of the answer; the object part is dropped.
std::string Get(Effect& effect, const char* name) {
    ParameterValue value;
    effect.GetParameter(name, &value);
    return value.text;
}

void* GetCamera(Effect& effect) {
    // Pre-filled with a marker text and its own address so an answer can be told from no answer:
    // the text must survive, and a caller that still gets &value back would hold a pointer into
    // this frame.
    ParameterValue value{"kept", &value};
    effect.GetParameter("Camera", &value);
    EXPECT_EQ(value.text, "kept");
    return value.object;
}

void ExpectMatrixEq(const Matrix& actual, const Matrix& expected) {
    // Byte comparison of the whole matrix, so any rounding difference, or -0 against 0, fails.
    EXPECT_EQ(std::memcmp(&actual, &expected, sizeof(Matrix)), 0);
}

// A path of two frames: still, at file position (1, 2, 3), fov 1 radian.
const std::vector<CameraFrame> kStillPath = {Frame(1, {1, 0, 0, 0}, {1, 2, 3}), Frame(1, {1, 0, 0, 0}, {1, 2, 3})};

class CamReaderTest : public ::testing::Test {
protected:
    // Every key the reader flies by; TearDown releases all of them.
    static constexpr int kFlyingKeys[] = {kKeyUp,   kKeyQ,     kKeyA,      kKeyDown,
                                          kKeyLeft, kKeyRight, kKeyPageUp, kKeyPageDown};
    // Runs even after a failed ASSERT, so a held key or gated input never reaches the next test.
    void TearDown() override {
        for (int key : kFlyingKeys) VorlamSetKeyState(key, 0);
        VorlamSetInputEnabled(1);
    }
    test::RecordingHost host;
    CamReader reader;
};

// Defaults come back with six decimals; a non-boolean text such as "7" for Debug reads back as
// "true".
TEST_F(CamReaderTest, DefaultsAndKeysAnswered) {
    EXPECT_EQ(Get(reader, "Fov"), "90.000000");
    EXPECT_EQ(Get(reader, "NearPlane"), "1.000000");
    EXPECT_EQ(Get(reader, "FarPlane"), "4000.000000");
    EXPECT_EQ(Get(reader, "Hz"), "25.000000");
    EXPECT_EQ(Get(reader, "File"), "");
    Set(reader, "Debug", "7");
    EXPECT_EQ(Get(reader, "Debug"), "true");
    Set(reader, "File", "path.cam");
    EXPECT_EQ(Get(reader, "File"), "path.cam");
    // Object keys that are only set leave the caller's record as it was.
    for (const char* key : {"SystemHandler", "Client"}) {
        ParameterValue value{"kept", &value};
        reader.GetParameter(key, &value);
        EXPECT_EQ(value.text, "kept");
        EXPECT_EQ(value.object, &value);
    }
    EXPECT_EQ(reader.GetName(), std::string("CamReader"));
}

// Camera is answered but never stored: a record pushed before Init is ignored, the reader answers
// its own record from Init on, and null again after Close.
TEST_F(CamReaderTest, CameraIsAnsweredFromInitToCloseAndCannotBeSet) {
    EXPECT_EQ(GetCamera(reader), nullptr);
    CameraRecord other{};
    SetObject(reader, "Camera", &other);
    EXPECT_EQ(GetCamera(reader), nullptr);
    reader.Init(&host);
    EXPECT_NE(GetCamera(reader), nullptr);
    EXPECT_NE(GetCamera(reader), &other);
    reader.Close(&host);
    EXPECT_EQ(GetCamera(reader), nullptr);
}

// Init copies Fov, NearPlane, FarPlane and the display size into the record once; a later
// parameter change and a Render without a path leave it as it was.
TEST_F(CamReaderTest, WithoutFileTheRecordStartsAtIdentityWithTheParametersOfInit) {
    host.SetDisplay(800, 600);
    Set(reader, "Fov", "60");
    Set(reader, "NearPlane", "2.5");
    Set(reader, "FarPlane", "900");
    reader.Init(&host);
    Set(reader, "Fov", "10");  // too late for this record
    const auto* camera = static_cast<const CameraRecord*>(GetCamera(reader));
    ASSERT_NE(camera, nullptr);
    ExpectMatrixEq(camera->matrix, kIdentityMatrix);
    EXPECT_EQ(camera->fov, 60);
    EXPECT_EQ(camera->nearPlane, 2.5f);
    EXPECT_EQ(camera->farPlane, 900);
    EXPECT_EQ(camera->width, 800);
    EXPECT_EQ(camera->height, 600);
    // Init asks the host for the display once, with argument 0, and makes no other host call.
    EXPECT_EQ(host.calls, std::vector<std::string>{"QueryDisplay(0)"});
    reader.Render(&host, 5, 0.5f);
    ExpectMatrixEq(camera->matrix, kIdentityMatrix);
    EXPECT_EQ(camera->fov, 60);
}

// Clients are served in the order added, once per entry, with null entries skipped; Init alone
// serves nobody, each Render pushes the camera to every entry, a client added between frames is
// served from the next frame, and Close pushes null to each entry.
TEST_F(CamReaderTest, ClientsAreServedEveryFrameInOrderAndGetANullCameraAtClose) {
    CameraClient a, b, late;
    SetObject(reader, "Client", &a);
    SetObject(reader, "Client", nullptr);  // kept, skipped
    SetObject(reader, "Client", &b);
    SetObject(reader, "Client", &a);       // served twice
    reader.Init(&host);
    void* camera = GetCamera(reader);
    EXPECT_TRUE(a.received.empty());
    reader.Render(&host, 0, 0);
    SetObject(reader, "Client", &late);
    EXPECT_TRUE(late.received.empty());
    reader.Render(&host, 0.04f, 0);
    // a is listed twice, so two frames give four pushes; b gets two; late, added after the first
    // frame, gets one.
    EXPECT_EQ(a.received, (std::vector<void*>{camera, camera, camera, camera}));
    EXPECT_EQ(b.received, (std::vector<void*>{camera, camera}));
    EXPECT_EQ(late.received, (std::vector<void*>{camera}));
    reader.Close(&host);
    EXPECT_EQ(a.received.back(), nullptr);
    // Close also pushes once per entry, so a ends with four cameras and two nulls.
    EXPECT_EQ(a.received.size(), 6u);
    EXPECT_EQ(b.received.back(), nullptr);
    EXPECT_EQ(late.received.back(), nullptr);
}

// A held key applies its step once per Render and nothing after release, so two held frames and
// one released frame must equal two steps.
TEST_F(CamReaderTest, EachFlyingKeyStepsTheCameraOncePerFrame) {
    struct Case {
        int key;
        void (*step)(Matrix*);
    };
    // Up, Q and A move by 10, 1 and 0.1 toward negative z and Down by 10 the other way; Left and
    // Right turn about y, PageUp and PageDown about x, by 0.01 each.
    const Case cases[] = {
        {kKeyUp, [](Matrix* m) { VorlamMatrixTranslate(m, 0, 0, -10); }},
        {kKeyQ, [](Matrix* m) { VorlamMatrixTranslate(m, 0, 0, -1); }},
        {kKeyA, [](Matrix* m) { VorlamMatrixTranslate(m, 0, 0, -0.1f); }},
        {kKeyDown, [](Matrix* m) { VorlamMatrixTranslate(m, 0, 0, 10); }},
        {kKeyLeft, [](Matrix* m) { VorlamMatrixRotateY(m, -0.01f); }},
        {kKeyRight, [](Matrix* m) { VorlamMatrixRotateY(m, 0.01f); }},
        {kKeyPageUp, [](Matrix* m) { VorlamMatrixRotateX(m, -0.01f); }},
        {kKeyPageDown, [](Matrix* m) { VorlamMatrixRotateX(m, 0.01f); }},
    };
    for (const Case& c : cases) {
        CamReader flying;
        flying.Init(&host);
        auto* camera = static_cast<CameraRecord*>(GetCamera(flying));
        VorlamMatrixTranslate(&camera->matrix, 1, 2, 3);  // so turns move the translation too
        Matrix expected = camera->matrix;
        VorlamSetKeyState(c.key, 1);
        flying.Render(&host, 0, 0);
        flying.Render(&host, 0, 0);
        VorlamSetKeyState(c.key, 0);
        flying.Render(&host, 0, 0);
        // Two steps for the two held frames; the released third frame adds none.
        c.step(&expected);
        c.step(&expected);
        ExpectMatrixEq(camera->matrix, expected);
        flying.Close(&host);
    }
}

// Flying needs input enabled and no loaded path: with every key held and input gated nothing
// moves, and with a path loaded two frames at the same time give the same matrix.
TEST_F(CamReaderTest, KeysDoNothingWhileTheEngineGatesInputOrWhileAPathPlays) {
    reader.Init(&host);
    const auto* camera = static_cast<const CameraRecord*>(GetCamera(reader));
    for (int key : kFlyingKeys) VorlamSetKeyState(key, 1);
    VorlamSetInputEnabled(0);
    reader.Render(&host, 0, 0);
    ExpectMatrixEq(camera->matrix, kIdentityMatrix);
    VorlamSetInputEnabled(1);

    const TempFile file(CameraFileBytes(kStillPath));
    CamReader playing;
    Set(playing, "File", file.path());
    Set(playing, "Debug", "true");
    playing.Init(&host);
    const auto* played = static_cast<const CameraRecord*>(GetCamera(playing));
    playing.Render(&host, 0, 0);
    const Matrix sampled = played->matrix;
    playing.Render(&host, 0, 0);
    ExpectMatrixEq(played->matrix, sampled);
    EXPECT_EQ(played->matrix.m[3][0], -1.0f);  // eye at engine (1, -3, 2)
}

// With a path, Init still takes Fov from the parameter, but each Render rewrites the whole record
// from the path: fov 1 radian becomes 57.29578 degrees, and another effect's edit is undone on the
// next frame.
TEST_F(CamReaderTest, APathRewritesTheCameraEveryFrameFovIncluded) {
    const TempFile file(CameraFileBytes(kStillPath));
    Set(reader, "File", file.path());
    Set(reader, "Fov", "33");
    reader.Init(&host);
    auto* camera = static_cast<CameraRecord*>(GetCamera(reader));
    EXPECT_EQ(camera->fov, 33);  // until the first frame
    reader.Render(&host, 0, 0);
    const CameraRecord first = *camera;
    EXPECT_FLOAT_EQ(camera->fov, 57.29578f);
    VorlamMatrixTranslate(&camera->matrix, 5, 5, 5);  // another effect's change lasts one frame
    reader.Render(&host, 0, 0);
    // The whole record, not only the matrix, equals the first frame's sample.
    EXPECT_EQ(std::memcmp(camera, &first, sizeof first), 0);
    EXPECT_TRUE(host.messages.empty());
}

// A missing file, a file whose header counts 3 frames but holds 2, and an empty file each give one
// "Can't load" report to the SystemHandler parameter, not to the Init host, and leave the reader
// flying.
TEST_F(CamReaderTest, AFileThatCannotBeLoadedIsReportedToTheSystemHandlerAndTheCameraFlies) {
    const TempFile truncated(CameraFileBytes(kStillPath, 3));
    const TempFile empty(test::Bytes{});
    for (const char* name : {"/nonexistent/path.cam", truncated.path(), empty.path()}) {
        test::RecordingHost reporter;
        CamReader failing;
        SetObject(failing, "SystemHandler", &reporter);
        Set(failing, "File", name);
        failing.Init(&host);
        EXPECT_EQ(reporter.messages, Messages{"Can't load " + std::string(name)});
        EXPECT_TRUE(host.messages.empty());
        VorlamSetKeyState(kKeyQ, 1);  // Q flies: no path
        failing.Render(&host, 0, 0);
        VorlamSetKeyState(kKeyQ, 0);
        // One held frame of Q gives a z translation of -1, which happens only without a path.
        EXPECT_EQ(static_cast<const CameraRecord*>(GetCamera(failing))->matrix.m[3][2], -1.0f);
        failing.Close(&host);
    }
}

// With no SystemHandler set, the load report goes to the host passed to Init.
TEST_F(CamReaderTest, WithoutSystemHandlerTheReportGoesToTheInitHost) {
    Set(reader, "File", "/nonexistent/path.cam");
    reader.Init(&host);
    EXPECT_EQ(host.messages, Messages{"Can't load /nonexistent/path.cam"});
}

// File is stored cut to 199 characters, and the failure report names the cut path, not the one
// given.
TEST_F(CamReaderTest, ALongFileNameIsCutTo199Characters) {
    const std::string name = "/nonexistent/" + std::string(250, 'x');
    Set(reader, "File", name);
    EXPECT_EQ(Get(reader, "File"), name.substr(0, 199));
    reader.Init(&host);
    EXPECT_EQ(host.messages, Messages{"Can't load " + name.substr(0, 199)});
}

// A second Init reuses the same record address and reloads File; with an empty name the previous
// path is dropped and no longer counts as loaded.
TEST_F(CamReaderTest, ASecondInitKeepsTheRecordsAddressAndReadsTheFileAgain) {
    const TempFile file(CameraFileBytes(kStillPath));
    Set(reader, "File", file.path());
    reader.Init(&host);
    void* first = GetCamera(reader);
    ASSERT_TRUE(reader.path.Loaded());
    Set(reader, "File", "");
    reader.Init(&host);
    EXPECT_EQ(GetCamera(reader), first);
    EXPECT_FALSE(reader.path.Loaded());
}

}  // namespace
}  // namespace fx
