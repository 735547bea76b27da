/*
 * Sets up the catalog and helpers that the host tests share. The module's own effects come first
 * in one static catalog, followed by two test effects, Probe and Square. Every helper parses
 * against that catalog or runs on it. Probe writes each call it receives into the process-wide
 * ProbeLog vector, prefixed with its Name parameter. ProbeRun clears that log, drives a Runner
 * through start, the given frames and finish on a trace back-end, and returns what was recorded.
 */
#include "HostTestSupport.h"

#include <cstdio>
#include <cstdlib>

#include "host/run/Runner.h"
#include "host/trace/TraceBackend.h"
#include "plugin/EffectDescriptor.h"

namespace fxhost::test {
namespace {

// Parameters arrive as text, and strtof reads the leading number, yielding 0 when there is none:
// "12.5" gives 12.5, while "abc" gives 0.
float Number(const fx::ParameterValue& value) { return std::strtof(value.text.c_str(), nullptr); }

class Probe : public fx::Effect {
public:
    const char* GetName() override { return "Probe"; }
    void Init(fx::SystemHandler*) override { Log("Init"); }
    void Prepare(fx::SystemHandler*) override { Log("Prepare"); }
    void Render(fx::SystemHandler*, float time, float phase) override {
        char text[64];
        // Times are logged with three decimals so that tests compare strings: time 0.5 and phase
        // 0.25 log "Render(0.500, 0.250)". snprintf truncates rather than overrunning the 64
        // bytes.
        std::snprintf(text, sizeof text, "Render(%.3f, %.3f)", static_cast<double>(time),
                      static_cast<double>(phase));
        Log(text);
    }
    void Close(fx::SystemHandler*) override { Log("Close"); }
    void SetParameter(const char* key, fx::ParameterValue value) override {
        // The name is stored before logging, so the Set of Name itself is logged under the new
        // name; until then entries carry "?".
        if (std::string(key) == "Name") name_ = value.text;
        // An object value logs only the word "object", never a pointer. A text value appears
        // verbatim, e.g. "?.Set(Name, p)".
        Log(std::string("Set(") + key + (value.object != nullptr ? ", object)" : ", " + value.text + ")"));
    }
    // Destruction is logged as well, so a run's log shows when the host deletes each instance.
    ~Probe() override { Log("destroy"); }

private:
    void Log(const std::string& operation) { ProbeLog().push_back(name_ + "." + operation); }
    std::string name_ = "?";
};

class Square : public fx::Effect {
public:
    const char* GetName() override { return "Square"; }
    void Init(fx::SystemHandler*) override {}
    void Prepare(fx::SystemHandler*) override {}
    void Close(fx::SystemHandler*) override {}
    void Render(fx::SystemHandler* host, float, float phase) override {
        // The left edge moves linearly with phase: X0 10, X1 50 and phase 0.25 give x = 20.
        const float x = x0_ + (x1_ - x0_) * phase;
        // The corners run top-left, top-right, bottom-right, bottom-left, making a square size_
        // pixels on a side.
        const fx::ScreenVertex quad[4] = {
            {x, y_, 0, 0, 0, 1, 1, 1, 1},
            {x + size_, y_, 0, 0, 0, 1, 1, 1, 1},
            {x + size_, y_ + size_, 0, 0, 0, 1, 1, 1, 1},
            {x, y_ + size_, 0, 0, 0, 1, 1, 1, 1},
        };
        // Blending and texturing are switched off before drawing, whatever state an earlier effect
        // left behind.
        host->SetRenderState(fx::kStateBlend, 0);
        host->SetRenderState(fx::kStateTexture, 0);
        host->DrawPolygon(quad, 4);
    }
    void SetParameter(const char* key, fx::ParameterValue value) override {
        const std::string name = key;
        // Each key is tested separately, and a key matching none of them is ignored.
        if (name == "X0") x0_ = Number(value);
        if (name == "X1") x1_ = Number(value);
        if (name == "Y") y_ = Number(value);
        if (name == "Size") size_ = Number(value);
    }

private:
    // Size defaults to 10 pixels, and the other values start at 0, so a Square with no parameters
    // sits at the top-left without moving.
    float x0_ = 0, x1_ = 0, y_ = 0, size_ = 10;
};

// One factory per effect type, matching the fx::EffectFactory signature; each call allocates a
// fresh instance.
template <class E>
fx::Effect* Create() {
    return new E();
}

// The three common parameters TStart, TEnd and Priority come first, then the effect's own keys.
// Each entry repeats its key in the second field and leaves the third empty.
EffectInfo Info(const char* name, fx::EffectFactory factory, std::vector<std::string> keys) {
    EffectInfo info{name, {}, factory};
    for (const char* common : {"TStart", "TEnd", "Priority"}) info.parameters.push_back({common, common, {}});
    for (const auto& key : keys) info.parameters.push_back({key, key, {}});
    return info;
}

}  // namespace

std::vector<std::string>& ProbeLog() {
    // A function-local static, created on first use and shared by every Probe and every test for
    // the rest of the program.
    static std::vector<std::string> log;
    return log;
}

const EffectCatalog& TestCatalog() {
    // Built once, on the first call, by an immediately invoked lambda. It starts from the module's
    // GetNumberOfEffects and GetEffect entry points and then adds the test effects.
    static const EffectCatalog catalog = [] {
        EffectCatalog made(&GetNumberOfEffects, &GetEffect);
        made.Add(Info("Probe", &Create<Probe>, {"Name", "Client", "CamReader", "Level", "On", "Word"}));
        made.Add(Info("Square", &Create<Square>, {"X0", "X1", "Y", "Size"}));
        return made;
    }();
    return catalog;
}

Timeline ParseTestTimeline(const std::string& text) { return ParseTimeline(text, "test.toml", TestCatalog()); }

// Only a TimelineError becomes its message; any other exception propagates.
std::string RefusalOf(const std::string& text) {
    try {
        ParseTestTimeline(text);
    } catch (const TimelineError& error) {
        return error.what();
    }
    return "accepted";
}

std::vector<std::string> ProbeRun(const Timeline& timeline, const std::vector<int>& frames) {
    TraceBackend backend(64, 48, nullptr);
    // The log is cleared before the Runner is built, so calls made during construction are kept
    // and an earlier test's entries are not.
    ProbeLog().clear();
    Runner runner(timeline, TestCatalog(), backend);
    runner.Start();
    for (const int frame : frames) runner.RenderFrame(frame);
    runner.Finish();
    // Returns a copy; the log itself is left filled until the next clear.
    return ProbeLog();
}

}  // namespace fxhost::test
