// Timeline text of any content through the reader and its checks, against the
// module's own catalog; comment lines "#set ID.KEY=VALUE" are applied as the
// command line's --set would. A timeline that is accepted must hold what the
// run relies on (the process aborts otherwise, which the fuzzer reports).
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "host/model/EffectCatalog.h"
#include "host/model/Override.h"
#include "host/model/ParameterRules.h"
#include "host/model/Text.h"
#include "host/model/Timeline.h"
#include "plugin/EffectDescriptor.h"

namespace {

// Stops the run with the broken condition named.
#define Require(condition) \
    ((condition) ? void() : (std::fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #condition), std::abort()))

// Built once per process from the module's own descriptor table, so the parse, every check and
// every override judge against the same effects the run would create.
const fxhost::EffectCatalog& Catalog() {
    static const fxhost::EffectCatalog catalog(&GetNumberOfEffects, &GetEffect);
    return catalog;
}

// What the run takes for granted of an accepted timeline.
void CheckAccepted(const fxhost::Timeline& timeline) {
    Require(timeline.width >= 1 && timeline.width <= 8192 && timeline.height >= 1 && timeline.height <= 8192);
    Require(timeline.fps > 0 && timeline.fps <= 1000 && std::isfinite(timeline.start) && std::isfinite(timeline.end));
    Require(timeline.end > timeline.start);
    Require(!timeline.instances.empty());
    // With any frames at all, the first falls exactly on the start and the last before the end, so
    // no frame time lies outside the timeline's span.
    const int frames = timeline.FrameCount();
    Require(frames >= 0);
    if (frames > 0) {
        Require(timeline.FrameTime(frames - 1) < timeline.end);
        Require(timeline.FrameTime(0) == timeline.start);
    }
    std::set<std::string> ids;
    for (const fxhost::InstanceSpec& instance : timeline.instances) {
        // Instance ids are unique: the set's insert reports a duplicate as false.
        Require(ids.insert(instance.id).second);
        // The catalog is searched with the effect name converted from UTF-8 to CP1252, as the
        // parser stored it as text.
        const fxhost::EffectInfo* info = Catalog().Find(fxhost::Utf8ToCp1252(instance.effect));
        Require(info != nullptr && info->factory != nullptr);
        Require(std::isfinite(instance.tStart) && std::isfinite(instance.tEnd) && std::isfinite(instance.priority));
        Require(instance.tEnd > instance.tStart);
        for (const fxhost::ParameterSetting& parameter : instance.parameters) {
            Require(parameter.key != "SystemHandler" && parameter.key != "Camera");
            // A setting is an object exactly when the effect's rule gives its key the Link role;
            // only objects may carry references, and each must name an instance of this timeline.
            Require(parameter.object == (fxhost::RuleOf(*info, parameter.key).role == fxhost::ParameterRole::Link));
            Require(parameter.object || parameter.references.empty());
            for (const std::string& id : parameter.references) Require(timeline.Find(id) != nullptr);
        }
    }
    for (const fxhost::KeyScript& key : timeline.keys) {
        // The name must map to a nonzero virtual-key code equal to the stored one, and the held
        // span must not be empty.
        Require(key.virtualKey != 0 && key.virtualKey == fxhost::VirtualKeyCode(key.name));
        Require(key.to > key.from);
    }
    std::set<std::string> animated;
    for (const fxhost::Track& track : timeline.tracks) {
        const fxhost::InstanceSpec* instance = timeline.Find(track.id);
        Require(instance != nullptr);
        const fxhost::EffectInfo* info = Catalog().Find(fxhost::Utf8ToCp1252(instance->effect));
        // A track may only animate a key WhyNotAnimatable finds no objection to, and at most one
        // track may exist per "ID.KEY".
        Require(info != nullptr && fxhost::WhyNotAnimatable(*info, track.key).empty());
        Require(animated.insert(track.id + "." + track.key).second);
        Require(!track.keys.empty());
        for (std::size_t i = 0; i < track.keys.size(); ++i) {
            const fxhost::TrackKey& key = track.keys[i];
            // Key times are finite and strictly increasing; a number within FLT_MAX converts to a
            // finite float.
            Require(std::isfinite(key.time) && std::fabs(key.number) <= FLT_MAX);
            Require(i == 0 || key.time > track.keys[i - 1].time);
            Require(track.kind == fxhost::TrackKind::Number || key.interpolation == fxhost::Interpolation::Step);
        }
        char buffer[fxhost::kTrackTextSize];
        // Sampled before the first key, halfway between the ends, at the last key and at the
        // timeline's start; only a text track may fill the whole buffer.
        const double middle = (track.keys.front().time + track.keys.back().time) / 2;  // inside a curve
        for (const double time : {track.keys.front().time - 1, middle, track.keys.back().time, timeline.start})
            Require(track.TextAt(time, buffer).size() < sizeof buffer || track.kind == fxhost::TrackKind::Text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fxhost::Timeline timeline;
    try {
        timeline = fxhost::ParseTimeline(text, "fuzz.toml", Catalog());
    } catch (const fxhost::TimelineError&) {
        return 0;
    }
    CheckAccepted(timeline);
    constexpr std::string_view kSet = "#set ";
    // Every "#set " counts, also inside a line; resuming one byte past each match finds them all
    // in order. For "#set a.X=1\n" the assignment is "a.X=1", and the last one runs to the text's
    // end.
    for (std::size_t at = text.find(kSet); at != std::string_view::npos; at = text.find(kSet, at + 1)) {
        const std::size_t end = text.find('\n', at);
        const std::string assignment(text.substr(at + kSet.size(), end == std::string_view::npos
                                                                       ? std::string_view::npos
                                                                       : end - at - kSet.size()));
        // A refused override is ignored, but the timeline must still pass every check after it, so
        // a failing assignment may not leave it half changed.
        try {
            fxhost::ApplyOverride(timeline, assignment, Catalog());
        } catch (const fxhost::TimelineError&) {
        }
        CheckAccepted(timeline);
    }
    return 0;
}
