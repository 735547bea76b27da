// The GL back-end on the machine's OpenGL (llvmpipe where there is no GPU).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "HostTestSupport.h"
#include "host/font/FontAtlas.h"
#include "host/gl/GlBackend.h"
#include "host/gl/GlContext.h"
#include "host/outputs/PngFile.h"
#include "host/run/Player.h"

namespace fxhost::test {
namespace {

struct Picture {
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;

    const std::uint8_t* At(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
    int Red(int x, int y) const { return At(x, y)[0]; }
    bool Grey(int x, int y) const { return At(x, y)[0] == At(x, y)[1] && At(x, y)[1] == At(x, y)[2]; }
};

class GlBackendTest : public ::testing::Test {
protected:
    // Timelines name files from the repository, as fxplay is run there.
    static void SetUpTestSuite() {
        ASSERT_EQ(chdir(FX_SOURCE_DIR), 0);
        context_ = new GlContext();
    }
    static void TearDownTestSuite() {
        delete context_;
        context_ = nullptr;
    }

    // Draws frames 0 to `frame` of `text` and returns the picture of `frame`.
    // Each frame index in `more` is read as well, into `others`; `onFrame`
    // sees the back-end after every frame.
    Picture Play(const std::string& text, int frame, std::vector<int> more = {},
                 std::vector<Picture>* others = nullptr,
                 const std::function<void(int, GlBackend&)>& onFrame = {}) {
        const Timeline timeline = ParseTestTimeline(text);
        GlBackend backend(timeline.width, timeline.height, DefaultFontPath());
        Picture picture{{}, static_cast<int>(timeline.width), static_cast<int>(timeline.height)};
        FrameFunction output(
            [&](const DrawnFrame& drawn) {
                if (onFrame) onFrame(drawn.index, backend);
                if (others != nullptr && std::find(more.begin(), more.end(), drawn.index) != more.end())
                    others->push_back({*drawn.rgba, picture.width, picture.height});
                if (drawn.index == frame) picture.rgba = *drawn.rgba;
            },
            true);
        Player player(timeline, TestCatalog(), backend);
        player.AddOutput(output);
        player.Play(0, frame + 1);
        EXPECT_EQ(backend.GlErrors(), 0);
        return picture;
    }

    static GlContext* context_;
};

GlContext* GlBackendTest::context_ = nullptr;

TEST_F(GlBackendTest, ClearGivesExactlyTheColourAskedFor) {
    const Picture picture = Play(R"(
[timeline]
width = 64
height = 48
end = 1
[[effect]]
id = "clear"
effect = "Clear"
Screen = true
Red = 0.2
Green = 0.4
Blue = 0.6
)", 0);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* pixel = picture.At(x, y);
            ASSERT_EQ(pixel[0], 51);
            ASSERT_EQ(pixel[1], 102);
            ASSERT_EQ(pixel[2], 153);
            ASSERT_EQ(pixel[3], 255);
        }
}

// Text "HH" at (0.25, 0.5) of 160 x 120, fading in over its first tenth.
constexpr const char* kText = R"(
[timeline]
width = 160
height = 120
fps = 20
end = 1
[[effect]]
id = "clear"
effect = "Clear"
Screen = true
[[effect]]
id = "text"
effect = "TextWrite"
Priority = 1
Text = "HH"
X = 0.25
Y = 0.5
)";

TEST_F(GlBackendTest, TextIsDrawnNearItsPositionInTheGreyOfItsPhase) {
    std::vector<Picture> early;
    const Picture middle = Play(kText, 10, {1}, &early);  // phase 0.5 and 0.05
    const struct {
        const Picture* picture;
        int grey;
    } cases[] = {{&middle, 255}, {&early[0], 127}};
    for (const auto& c : cases) {
        int brightest = 0, inside = 0;
        for (int y = 0; y < c.picture->height; ++y)
            for (int x = 0; x < c.picture->width; ++x) {
                const int red = c.picture->Red(x, y);
                if (red == 0) continue;
                // Text lies right of and below its position (40, 60), within a line.
                EXPECT_TRUE(x >= 40 && x < 40 + 40 && y >= 60 && y < 60 + 10) << x << "," << y;
                EXPECT_TRUE(c.picture->Grey(x, y));
                brightest = std::max(brightest, red);
                ++inside;
            }
        EXPECT_GT(inside, 20);
        EXPECT_EQ(brightest, c.grey);
    }
}

// A white square moving right at 2.8 pixels a frame, blurred without zoom.
constexpr const char* kTrail = R"(
[timeline]
width = 160
height = 120
fps = 25
end = 2
[[effect]]
id = "clear"
effect = "Clear"
Screen = true
[[effect]]
id = "square"
effect = "Square"
Priority = 1
X0 = 10
X1 = 150
Y = 50
Size = 8
[[effect]]
id = "blur"
effect = "Blur"
Priority = 2
Zoom = 0
Alpha = 0.8
)";

TEST_F(GlBackendTest, BlurLeavesFadingTrailsBehindAMovingShapeAndFadesWithItsPhase) {
    std::vector<Picture> middle;
    const Picture late = Play(kTrail, 48, {25}, &middle);
    const Picture& mid = middle.at(0);
    // Frame 25, blur at full strength: the square's left edge is at x = 80;
    // 80 % of the previous picture covers it, so it shows mostly where it was.
    const int y = 54;
    EXPECT_LT(mid.Red(86, y), 150);
    EXPECT_EQ(mid.Red(100, y), 0);  // nothing ahead of it
    const int onSquare = mid.Red(80, y), near = mid.Red(76, y), far = mid.Red(66, y);
    EXPECT_GT(onSquare, near);       // the trail fades with the distance behind it
    EXPECT_GT(near, far);
    EXPECT_GT(far, 10);
    EXPECT_LT(mid.Red(20, y), 4);    // and is gone far behind
    EXPECT_EQ(mid.Red(76, 30), 0);   // only behind the square, not above it
    // Frame 48, the blur's phase 0.96: it has faded out, the square shows
    // almost fully and its trail is short.
    const int lateX = 10 + static_cast<int>(140 * 48 / 50.0f);
    EXPECT_GT(late.Red(lateX + 4, y), 200);
    EXPECT_LT(late.Red(lateX - 4, y), near / 2);
}

TEST_F(GlBackendTest, RenderStateThreeBlendsPolygons) {
    GlBackend backend(8, 8, "");
    const fx::ScreenVertex quad[4] = {{0, 0, 0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f},
                                      {8, 0, 0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f},
                                      {8, 8, 0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f},
                                      {0, 8, 0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f}};
    const struct {
        std::uint32_t mode;
        int expected;  // over grey 64
    } cases[] = {{0, 128}, {1, 192}, {2, 32}, {3, 96}};
    std::vector<std::uint8_t> rgba;
    for (const auto& c : cases) {
        backend.BeginFrame(0, 0);
        backend.SetRenderState(fx::kStateClearColor, 0x404040);
        backend.ClearBuffers(fx::kClearColor, -1, -1, -1, -1);
        backend.SetRenderState(fx::kStateBlend, c.mode);
        backend.DrawPolygon(quad, 4);
        backend.EndFrame();
        backend.ReadPicture(rgba);
        EXPECT_NEAR(rgba[4 * 9], c.expected, 1) << "mode " << c.mode;
    }
    EXPECT_EQ(backend.GlErrors(), 0);
}

TEST_F(GlBackendTest, TexturesLoadFromFilesAndFailuresAnswerZero) {
    const std::string path = ::testing::TempDir() + "fx_texture.png";
    // 2 x 1 texels: red, blue.
    WritePng(path, {255, 0, 0, 255, 0, 0, 255, 255}, 2, 1);
    GlBackend backend(4, 2, "");
    const fx::TextureHandle texture = backend.LoadTexture(path.c_str(), 0, 0, 0);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(backend.LoadTexture("/nonexistent.tga", 0, 0, 0), 0u);
    EXPECT_EQ(backend.LoadTexture(nullptr, 0, 16, 0), 0u);
    EXPECT_EQ(backend.Messages().Count(), 2);
    const fx::ScreenVertex quad[4] = {{0, 0, 0, 0, 0, 1, 1, 1, 1}, {4, 0, 0, 1, 0, 1, 1, 1, 1},
                                      {4, 2, 0, 1, 1, 1, 1, 1, 1}, {0, 2, 0, 0, 1, 1, 1, 1, 1}};
    backend.BeginFrame(0, 0);
    backend.SetRenderState(fx::kStateTexture, texture);
    backend.SetRenderState(fx::kStateTextureFilter, 0);  // nearest texels
    backend.DrawPolygon(quad, 4);
    backend.FreeTexture(texture);
    backend.FreeTexture(texture);  // twice, and unknown handles: ignored
    backend.FreeTexture(77);
    std::vector<std::uint8_t> rgba;
    backend.ReadPicture(rgba);
    EXPECT_EQ(rgba[0], 255);       // left half red
    EXPECT_EQ(rgba[2], 0);
    EXPECT_EQ(rgba[3 * 4 + 2], 255);  // right half blue
    EXPECT_EQ(backend.GlErrors(), 0);
    std::remove(path.c_str());
}

// A square of side 20 in the plane z = 0 around the origin, facing -z, two
// triangles and one white material.
class SquareShape : public fx::GeometryInterface {
public:
    SquareShape() {
        positions_ = {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}};
        normals_.assign(4, {0, 0, -1});
        faces_ = {{0, 1, 2, 0}, {0, 2, 3, 0}};
        material_.color1[0] = material_.color1[1] = material_.color1[2] = material_.color1[3] = 1;
        material_.layers.push_back({fx::BlendMode::Normal, fx::ColorSource::Diffuse, 0, 0});
    }
    std::vector<fx::Face> faces_;
    bool verticesChanged_ = true, facesChanged_ = true;

    std::uint32_t VertexCount() const override { return 4; }
    const fx::Point3* GetVertex(std::uint32_t i) const override { return &positions_[i]; }
    std::uint32_t SuppliedNormalCount() const override { return 0; }
    const fx::Point3* GetSuppliedNormal(std::uint32_t) const override { return nullptr; }
    std::uint32_t MaterialCount() const override { return 1; }
    const fx::Material* GetMaterial(std::uint32_t) const override { return &material_; }
    std::uint32_t UVChannelCount() const override { return 0; }
    const fx::TexCoord* GetUV(std::uint32_t, std::uint32_t) const override { return nullptr; }
    std::uint32_t FaceCount() const override { return static_cast<std::uint32_t>(faces_.size()); }
    const fx::Face* GetFace(std::uint32_t i) const override { return &faces_[i]; }
    std::uint32_t NormalCount() const override { return 4; }
    const fx::Point3* GetNormal(std::uint32_t i) const override { return &normals_[i]; }
    bool SetVerticesChanged(bool changed) override { return verticesChanged_ = changed; }
    bool VerticesChanged() const override { return verticesChanged_; }
    void SetFacesChanged(bool changed) override { facesChanged_ = changed; }
    bool FacesChanged() const override { return facesChanged_; }
    bool ExtraFlag() const override { return false; }

private:
    std::vector<fx::Point3> positions_, normals_;
    fx::Material material_;
};

TEST_F(GlBackendTest, ShapesAreDrawnThroughTheCameraAndUploadedAgainWhenFlagged) {
    GlBackend backend(160, 120, "");
    SquareShape shape;
    const fx::MeshHandle handle = backend.RegisterGeometry(&shape);
    ASSERT_NE(handle, 0u);
    // Camera 100 units in front of the square, looking at it: 90 degrees
    // across 160 pixels puts its 20 units at 16 pixels, around the centre.
    fx::CameraRecord camera{fx::kIdentityMatrix, 90, 1, 1000, 160, 120};
    camera.matrix.m[3][2] = 100;
    const auto draw = [&] {
        backend.BeginFrame(0, 0);
        backend.SetRenderState(fx::kStateClearColor, 0);
        backend.ClearBuffers(3, -1, -1, -1, -1);
        backend.SetWorldTransform(&fx::kIdentityMatrix);
        backend.SetCamera(&camera);
        backend.SetRenderState(fx::kStateDepthBuffer, 1);
        backend.DrawGeometry(handle);
        backend.EndFrame();
        Picture picture{{}, 160, 120};
        backend.ReadPicture(picture.rgba);
        return picture;
    };
    Picture picture = draw();
    // Facing the camera, the square takes 0.8 x cos(45.4°) of the light from
    // over the camera's shoulder: 143 of 255, and no ambient light.
    EXPECT_NEAR(picture.Red(80, 60), 143, 2);
    EXPECT_NEAR(picture.Red(80 + 6, 60 - 6), 143, 2);
    EXPECT_EQ(picture.Red(80 + 10, 60), 0);
    EXPECT_EQ(picture.Red(5, 5), 0);
    EXPECT_EQ(backend.FacesDrawn(), 2u);
    EXPECT_FALSE(shape.VerticesChanged());  // read, then cleared by the host
    EXPECT_FALSE(shape.FacesChanged());

    // One face fewer, and one that names a vertex that does not exist: the
    // host reads the list again only because the flag says so.
    shape.faces_ = {{0, 1, 2, 0}, {0, 2, 99, 0}};
    draw();
    EXPECT_EQ(backend.FacesDrawn(), 2u);
    shape.SetFacesChanged(true);
    picture = draw();
    EXPECT_EQ(backend.FacesDrawn(), 1u);
    EXPECT_EQ(backend.Messages().Count(), 1);  // the bad face, reported
    EXPECT_GT(picture.Red(80 + 5, 60 + 5), 100);  // triangle 0, 1, 2: below the diagonal
    EXPECT_EQ(picture.Red(80 - 5, 60 - 5), 0);

    backend.ReleaseGeometry(handle);
    backend.DrawGeometry(handle);  // released: refused with a message, nothing read
    EXPECT_EQ(backend.GlErrors(), 0);
}

// A passed frame reads a shape's flags and clears them as a drawn one does;
// what changed meanwhile is uploaded when the shape is next drawn.
TEST_F(GlBackendTest, ShapeChangedWhilePassedIsReadAgainWhenNextDrawn) {
    GlBackend backend(160, 120, "");
    SquareShape shape;
    const fx::MeshHandle handle = backend.RegisterGeometry(&shape);
    fx::CameraRecord camera{fx::kIdentityMatrix, 90, 1, 1000, 160, 120};
    camera.matrix.m[3][2] = 100;
    const auto frame = [&](bool passing) {
        backend.SetPassing(passing);
        backend.BeginFrame(0, 0);
        backend.ClearBuffers(3, -1, -1, -1, -1);
        backend.SetCamera(&camera);
        backend.DrawGeometry(handle);
        backend.EndFrame();
        backend.SetPassing(false);
    };
    frame(false);
    EXPECT_EQ(backend.FacesDrawn(), 2u);
    shape.faces_ = {{0, 1, 2, 0}};
    shape.SetFacesChanged(true);
    frame(true);
    EXPECT_EQ(backend.FacesDrawn(), 0u);
    EXPECT_FALSE(shape.FacesChanged());  // as the module sees after a drawn frame
    frame(false);
    EXPECT_EQ(backend.FacesDrawn(), 1u);
    EXPECT_TRUE(backend.PictureExact());  // every frame begins with a whole clear
    EXPECT_EQ(backend.GlErrors(), 0);
}

// The demo's camera path around the Visor's sphere, Z held for five frames.
constexpr const char* kViewer = R"(
[timeline]
width = 160
height = 120
fps = 25
end = 1
[[effect]]
id = "clear"
effect = "Clear"
Screen = true
ZBuffer = true
Blue = 0.2
[[effect]]
id = "cam"
effect = "CamReader"
Priority = 1
File = "demo/orbit.cam"
Client = ["visor"]
[[effect]]
id = "visor"
effect = "Visor"
Priority = 2
[[key]]
key = "Z"
from = 0.2
to = 0.4
)";

TEST_F(GlBackendTest, VisorSphereIsSeenThroughTheCameraPathAndLosesFacesWhileZIsHeld) {
    std::vector<std::uint64_t> faces;
    const Picture picture = Play(kViewer, 12, {}, nullptr,
                                 [&](int, GlBackend& backend) { faces.push_back(backend.FacesDrawn()); });
    // The sphere fills the middle of the frame, the clear colour the corners.
    EXPECT_GT(picture.Red(80, 60), 60);
    EXPECT_TRUE(picture.Grey(80, 60));
    for (const auto& [x, y] : {std::pair{2, 2}, {157, 2}, {2, 117}, {157, 117}}) {
        EXPECT_EQ(picture.Red(x, y), 0);
        EXPECT_EQ(picture.At(x, y)[2], 51);
    }
    // 550 faces; frames 5 to 9 (t = 0.2 to 0.36) each collapse one edge.
    ASSERT_EQ(faces.size(), 13u);
    EXPECT_EQ(faces[0], 550u);
    EXPECT_EQ(faces[4], 550u);
    EXPECT_EQ(faces[5], 548u);
    EXPECT_EQ(faces[9], 540u);
    EXPECT_EQ(faces[12], 540u);
}

// Frames passed before `firstDrawn`, drawn from there to `frame`.
struct PassedRun {
    Picture picture;
    bool exact = false;
    std::vector<std::uint32_t> faces;  // of the shapes after `frame`
};

PassedRun PlayPassing(const std::string& text, int frame, int firstDrawn) {
    const Timeline timeline = ParseTestTimeline(text);
    GlBackend backend(timeline.width, timeline.height, DefaultFontPath());
    PassedRun run;
    run.picture = {{}, static_cast<int>(timeline.width), static_cast<int>(timeline.height)};
    Player player(timeline, TestCatalog(), backend);
    player.Start();
    for (int i = 0; i <= frame; ++i) {
        if (i < firstDrawn) player.Pass(i);
        else player.Draw(i, false);
    }
    backend.ReadPicture(run.picture.rgba);
    run.exact = backend.PictureExact();
    run.faces = backend.ShapeFaceCounts();
    player.Finish();
    EXPECT_EQ(backend.GlErrors(), 0);
    return run;
}

int LargestDifference(const Picture& a, const Picture& b) {
    int largest = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) largest = std::max(largest, std::abs(a.rgba[i] - b.rgba[i]));
    return largest;
}

// The moving square alone: every frame leaves it where it was.
constexpr const char* kSmear = R"(
[timeline]
width = 160
height = 120
fps = 25
end = 2
[[effect]]
id = "square"
effect = "Square"
X0 = 10
X1 = 150
Y = 50
Size = 8
)";

// The viewer with Z held from 0.2 s to 0.4 s, for two seconds.
std::string LongViewer() {
    std::string text = kViewer;
    text.replace(text.find("end = 1"), 7, "end = 2");
    return text;
}

// Whatever was passed, the effects reach the wanted frame in the state of a
// drawn run. The picture is the same byte for byte when nothing of a passed
// frame can show (each frame clears first, nothing copies the screen), and
// says so; otherwise it differs where earlier pictures show through.
TEST_F(GlBackendTest, PassedFramesLeaveTheEffectsAsDrawnOnesAndSayWhenThePictureIsExact) {
    struct Case {
        const char* name;
        std::string timeline;
        int frame, firstDrawn;
        bool exact;
        int largestDifference;  // levels of 255, against every frame drawn
        bool differs;
    };
    const Case cases[] = {
        {"viewer, Z held while passing", LongViewer(), 30, 30, true, 0, false},
        {"viewer, a warm-up of two frames", LongViewer(), 30, 28, true, 0, false},
        // The trail fades to nothing within the second: the same bytes, not known to be.
        {"trail, warmed up for a second", kTrail, 45, 20, false, 0, false},
        {"trail, nothing warmed up", kTrail, 45, 45, false, 255, true},
        {"a square never cleared away", kSmear, 45, 40, false, 255, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PassedRun drawn = PlayPassing(c.timeline, c.frame, 0);
        const PassedRun passed = PlayPassing(c.timeline, c.frame, c.firstDrawn);
        EXPECT_TRUE(drawn.exact);
        EXPECT_EQ(passed.exact, c.exact);
        EXPECT_EQ(passed.faces, drawn.faces);
        EXPECT_LE(LargestDifference(passed.picture, drawn.picture), c.largestDifference);
        EXPECT_EQ(passed.picture.rgba != drawn.picture.rgba, c.differs);
    }
}

// A live host restarts runs on one back-end: what each run's effects leave
// (the mesh's textures, the viewer's shape, never released by them) is freed
// after it, so a hundred runs hold no more than one.
TEST_F(GlBackendTest, RunsOnOneBackEndLeaveNothingOnceReleased) {
    const Timeline timeline = ParseTestTimeline(kViewer);
    GlBackend backend(timeline.width, timeline.height, DefaultFontPath());
    std::size_t firstTextures = 0;
    for (int run = 0; run < 100; ++run) {
        Player player(timeline, TestCatalog(), backend);
        player.Start();
        player.Draw(0);
        if (run == 0) firstTextures = backend.LiveTextures();
        ASSERT_EQ(backend.LiveTextures(), firstTextures) << "run " << run;
        ASSERT_EQ(backend.ShapeFaceCounts(), std::vector<std::uint32_t>{550}) << "run " << run;
        player.Finish();
        backend.ReleaseRunResources();
        ASSERT_EQ(backend.LiveTextures(), 0u);
        ASSERT_EQ(backend.LiveShapes(), 0u);
    }
    EXPECT_GT(firstTextures, 0u);  // the head's textures
    EXPECT_EQ(backend.GlErrors(), 0);
}

}  // namespace
}  // namespace fxhost::test
