// What reaches a host's slots when parameters or the display are extreme, and
// what instances do outside the plain create-Init-Close-destroy order: the
// limits a host author is told to tolerate.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "plugin/EffectDescriptor.h"
#include "support/RecordingHost.h"

namespace fx {
namespace {

Effect* Create(const std::string& name) {
    for (std::int32_t i = 0; i < GetNumberOfEffects(); ++i) {
        EffectDescriptor descriptor{};
        GetEffect(i, &descriptor);
        if (name == descriptor.name) return descriptor.factory();
    }
    return nullptr;
}

// One frame at the middle of an instance's interval, on a display of
// width x height; the host's calls from Init to Close.
test::RecordingHost& RunOnce(test::RecordingHost& host, const std::string& effect, const std::string& key,
                             const std::string& value, std::uint32_t width = 320, std::uint32_t height = 240) {
    host.SetDisplay(width, height);
    const std::unique_ptr<Effect> instance(Create(effect));
    instance->SetParameter("SystemHandler", {"", &host});
    instance->SetParameter(key.c_str(), {value, nullptr});
    instance->Init(&host);
    instance->Prepare(&host);
    instance->Render(&host, 0.5f, 0.5f);
    instance->Close(&host);
    return host;
}

struct SlotCase {
    const char* effect;
    const char* key;
    const char* value;
    std::uint32_t width, height;
    std::string call;  // the call the frame must contain, up to its first ')'
};

TEST(HostTolerance, ExtremeValuesReachTheSlotsSaturatedOrClippedAway) {
    const std::string intMax = std::to_string(INT_MAX), intMin = std::to_string(INT_MIN);
    const SlotCase cases[] = {
        {"TextWrite", "X", "1e30", 320, 240, "DrawText(" + intMax + ", 0,"},
        {"TextWrite", "Y", "-1e30", 320, 240, "DrawText(0, " + intMin + ","},
        {"TextWrite", "X", "nan", 320, 240, "DrawText(0, 0,"},
        {"TextWrite", "X", "0.5", 0, 0, "DrawText(0, 0,"},
        {"Blur", "XRes", "1e30", 320, 240, "LoadTexture(null, " + intMax + ", 256, 0)"},
        {"Blur", "XRes", "-5", 320, 240, "LoadTexture(null, -5, 256, 0)"},
        {"Blur", "Zoom", "inf", 320, 240, "DrawPolygon(0)"},
        {"Blur", "Zoom", "nan", 320, 240, "DrawPolygon(0)"},
        {"Blur", "Zoom", "50", 0, 0, "DrawPolygon(0)"},
        {"Clear", "Screen", "true", 0, 0, "ClearBuffers(1, -1, -1, -1, -1)"},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(std::string(c.effect) + " " + c.key + "=" + c.value);
        test::RecordingHost host;
        RunOnce(host, c.effect, c.key, c.value, c.width, c.height);
        const std::string head = c.call.substr(0, c.call.find('('));
        const std::vector<std::string> calls = host.CallsStartingWith(head);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].rfind(c.call, 0), 0u) << calls[0];
    }
}

TEST(HostTolerance, BlurPolygonStaysWithinItsDocumentedLimits) {
    for (const float zoom : {-1e38f, -1e30f, -1e9f, -200.0f, -160.0f, -1.0f, 0.0f, 1.0f, 50.0f, 1e6f, 1e9f, 1e30f,
                             1e38f}) {
        SCOPED_TRACE("Zoom=" + std::to_string(zoom));
        test::RecordingHost host;
        RunOnce(host, "Blur", "Zoom", std::to_string(zoom));
        // Crossings are rounded at the scale of the quad's corners.
        const float rounding = 1e-3f + std::fabs(zoom) * 2e-7f;
        ASSERT_LE(host.lastPolygon.size(), 8u);
        for (const ScreenVertex& v : host.lastPolygon) {
            EXPECT_GE(v.x, -rounding);
            EXPECT_LE(v.x, 320 + rounding);
            EXPECT_GE(v.y, -rounding);
            EXPECT_LE(v.y, 240 + rounding);
            EXPECT_EQ(v.z, 1.0f);
            EXPECT_EQ(v.r + v.g + v.b, 3.0f);
            EXPECT_TRUE(v.u >= 0 && v.u <= 1 && v.v >= 0 && v.v <= 1) << v.u << ", " << v.v;
        }
    }
    // Past the float range of the clipping, vertices are finite but may lie
    // anywhere: a host clips what it rasterises.
    test::RecordingHost host;
    RunOnce(host, "Blur", "Zoom", "3e38");
    ASSERT_LE(host.lastPolygon.size(), 8u);
    for (const ScreenVertex& v : host.lastPolygon) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
}

TEST(HostTolerance, InstancesMadeOnlyToListParametersCallNothing) {
    for (std::int32_t i = 0; i < GetNumberOfEffects(); ++i) {
        EffectDescriptor descriptor{};
        GetEffect(i, &descriptor);
        SCOPED_TRACE(descriptor.name);
        test::RecordingHost host;
        Effect* instance = descriptor.factory();
        instance->SetParameter("SystemHandler", {"", &host});
        for (std::uint32_t p = 0; p < descriptor.parameterCount; ++p) {
            ParameterValue value{};
            instance->GetParameter(descriptor.parameters[p].name, &value);
        }
        delete instance;
        EXPECT_TRUE(host.calls.empty()) << host.calls.front();
    }
}

// The viewer's mesh file names its textures relative to the working directory.
class HostToleranceInRepository : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
        ASSERT_EQ(chdir(FX_DOCS_DIR "/.."), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(previous_), 0); }

private:
    char previous_[4096] = {};
};

TEST_F(HostToleranceInRepository, EveryVisorInitLoadsTheMeshTexturesAnewAndNoneIsFreed) {
    test::RecordingHost host;
    const std::unique_ptr<Effect> visor(Create("Visor"));
    visor->Init(&host);
    visor->Close(&host);
    visor->Init(&host);  // again after Close
    visor->Init(&host);  // and without Close
    visor->Close(&host);
    const std::vector<std::string> loads = host.CallsStartingWith("LoadTexture");
    ASSERT_EQ(loads.size(), 6u);
    for (std::size_t init = 0; init < 3; ++init) {  // new handles each time
        EXPECT_EQ(loads[2 * init], "LoadTexture(dat/cara.tga, 0, 0, 0) -> " + std::to_string(2 * init + 1));
        EXPECT_EQ(loads[2 * init + 1], "LoadTexture(dat/brillo.tga, 0, 0, 0) -> " + std::to_string(2 * init + 2));
    }
    EXPECT_TRUE(host.CallsStartingWith("FreeTexture").empty());
}

}  // namespace
}  // namespace fx
