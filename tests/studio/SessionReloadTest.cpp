// The studio's session on a real GL context: runs of linked instances (a
// CamReader serving a Visor, two modifiers naming the reader) torn down and
// started again a hundred times by reloads, seeks back and restarts. Under
// AddressSanitizer a teardown in the wrong order (a client destroyed before
// its reader's Close, which still writes to it) is a use-after-free here; the
// back-end's counts show that each run leaves nothing behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/font/FontAtlas.h"
#include "host/gl/GlContext.h"
#include "host/studio/live/Session.h"
#include "plugin/EffectDescriptor.h"

namespace fxhost::studio {
namespace {

// The reader runs before the instances it serves and the modifiers that ask
// it for the camera, as a host must order them within a frame.
std::string LinkedTimeline(int amplitude) {
    return R"([timeline]
width = 160
height = 120
fps = 25
end = 2

[[effect]]
id = "clear"
effect = "Clear"
Screen = true
ZBuffer = true

[[effect]]
id = "cam"
effect = "CamReader"
Priority = 1
File = "demo/orbit.cam"
Client = ["visor"]

[[effect]]
id = "pulse"
effect = "CamPulse"
Priority = 2
CamReader = "cam"
Z = 5

[[effect]]
id = "shake"
effect = "CamNoise"
Priority = 2
CamReader = "cam"
Amp = )" + std::to_string(amplitude) +
           R"(

[[effect]]
id = "visor"
effect = "Visor"
Priority = 3

[[effect]]
id = "trails"
effect = "Blur"
Priority = 4
)";
}

void Write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

TEST(SessionReload, LinkedRunsEndCleanlyAfterAHundredReloads) {
    ASSERT_EQ(chdir(FX_SOURCE_DIR), 0);  // the camera file and the viewer's mesh
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("fx-session-reload-" + std::to_string(getpid()));
    std::filesystem::create_directories(work);
    const std::filesystem::path timeline = work / "piece.toml";
    Write(timeline, LinkedTimeline(1));

    const GlContext context;
    static const EffectCatalog catalog(&GetNumberOfEffects, &GetEffect);
    {
        Session session(timeline.string(), catalog, DefaultFontPath(), (work / "out").string());
        ASSERT_TRUE(session.Load(0));
        ASSERT_TRUE(session.state.errors.empty()) << session.state.errors.front();
        session.AdvanceTo(5);
        const std::size_t textures = session.Backend()->LiveTextures();  // the mesh's and the blur's
        ASSERT_GT(textures, 1u);
        ASSERT_EQ(session.Backend()->LiveShapes(), 1u);

        for (int reload = 0; reload < 100; ++reload) {
            Write(timeline, LinkedTimeline(1 + reload % 3));
            ASSERT_TRUE(session.Load(0.2 * (reload % 5))) << "reload " << reload;
            session.AdvanceTo(session.state.frame + 3);
            if (reload % 10 == 3) session.Seek(1);        // back: a new run
            if (reload % 10 == 7) session.Restart(session.state.frame, true);
            ASSERT_EQ(session.Backend()->LiveTextures(), textures) << "reload " << reload;
            ASSERT_EQ(session.Backend()->LiveShapes(), 1u) << "reload " << reload;
        }

        session.Finish();  // every Close, then every destruction
        EXPECT_FALSE(session.Running());
        EXPECT_EQ(session.Backend()->LiveTextures(), 0u);
        EXPECT_EQ(session.Backend()->LiveShapes(), 0u);
        EXPECT_EQ(session.Backend()->GlErrors(), 0);
    }
    std::filesystem::remove_all(work);
}

}  // namespace
}  // namespace fxhost::studio
