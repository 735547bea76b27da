/*
 * Reads a TOML timeline into a Timeline and refuses it at the first error, with a TimelineError of
 * the form "source:line: reason". [timeline] is read first, with bpm ahead of its other keys, so
 * that times in beats can be used everywhere. Then [[effect]] instances are read and checked
 * against the catalog, and [[key]] presses are read. Instances and their parameters are put back
 * into file order and their references are checked. Only then are [[track]] tables read, since
 * they name instances, and the tracks of a sync editor's file are added last. Frame counting and
 * lookup, placement edits and key-name lookup sit beside the reader.
 */
#include "Timeline.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <toml++/toml.h>

#include "ParameterRules.h"
#include "RocketFile.h"
#include "Text.h"
#include "TomlValues.h"
#include "ValueChecks.h"
#include "plugin/KeyCodes.h"

namespace fxhost {
namespace {

// Keys of an [[effect]] table that are the host's, not parameters.
constexpr const char* kIdKey = "id";
constexpr const char* kEffectKey = "effect";
// The [timeline] key that pins where the camera noise starts.
constexpr const char* kNoiseKey = "noise";

// Largest display side the host accepts, in pixels.
constexpr std::int64_t kMaxSide = 8192;

// Largest shift of the music on the time line, seconds.
constexpr double kMaxMusicOffset = 86400;

constexpr std::int64_t kMaxBeatsPerBar = 1000;

// Holds only a reference to the source name, which ParseTimeline's parameter keeps alive. Each At
// throws, and [[noreturn]] lets the helpers below end on a refusal without returning a value.
struct Refusal {
    const std::string& source;

    [[noreturn]] void At(int line, const std::string& reason) const {
        throw TimelineError(source + ":" + std::to_string(line) + ": " + reason);
    }
    [[noreturn]] void At(const toml::node& node, const std::string& reason) const {
        At(static_cast<int>(node.source().begin.line), reason);
    }
};

int LineOf(const toml::node& node) { return static_cast<int>(node.source().begin.line); }

// An integer is accepted and widened to double. A floating value must be finite, so TOML's inf and
// nan are refused.
double Number(const Refusal& refuse, const toml::node& node, const std::string& what) {
    if (const auto* value = node.as_floating_point()) {
        if (!std::isfinite(value->get())) refuse.At(node, what + " must be a finite number");
        return value->get();
    }
    if (const auto* value = node.as_integer()) return static_cast<double>(value->get());
    refuse.At(node, what + " must be a number");
}

// A number that the module will hold as a 32-bit float.
double FloatNumber(const Refusal& refuse, const toml::node& node, const std::string& what) {
    const double number = Number(refuse, node, what);
    // For example, 1e39 is refused here; values inside the range are rounded to float only later,
    // where the module holds them.
    if (std::fabs(number) > FLT_MAX) refuse.At(node, what + " lies beyond the 32-bit float range");
    return number;
}

// The number of beats `beat` in seconds; `what` is the time it gives.
double BeatSeconds(const Refusal& refuse, const toml::node& beat, const Timeline& timeline, const std::string& what) {
    // Beats need a positive bpm, and ReadDisplay reads bpm before the other [timeline] keys.
    if (!(timeline.bpm > 0)) refuse.At(beat, "beat needs bpm in [timeline]");
    const double seconds = timeline.BeatTime(Number(refuse, beat, "beat"));
    if (std::fabs(seconds) > FLT_MAX) refuse.At(beat, what + " lies beyond the 32-bit float range");
    return seconds;
}

// A time: seconds, or { beat = N }.
double Time(const Refusal& refuse, const toml::node& node, const Timeline& timeline, const std::string& what) {
    const toml::table* table = node.as_table();
    if (table == nullptr) {
        if (!node.is_number()) refuse.At(node, what + " must be a number of seconds or { beat = N }");
        return FloatNumber(refuse, node, what);
    }
    const toml::node* beat = table->get("beat");
    // The table must hold exactly the one key: { beat = 4, x = 1 } is refused.
    if (beat == nullptr || table->size() != 1) refuse.At(node, what + " in beats is written { beat = N }");
    return BeatSeconds(refuse, *beat, timeline, what);
}

std::string String(const Refusal& refuse, const toml::node& node, const std::string& what) {
    if (const auto* value = node.as_string()) return value->get();
    refuse.At(node, what + " must be a text in quotes");
}

// Text of a plain parameter, as the module reads it: numbers in a form that
// "%f" scans back to the same float.
std::string ParameterText(const Refusal& refuse, const toml::node& node, const std::string& key) {
    // A floating value that PlainParameterText cannot take is reported as not finite; any other
    // node is reported as the wrong type.
    if (std::optional<std::string> text = PlainParameterText(node)) return std::move(*text);
    if (node.is_floating_point()) refuse.At(node, key + " must be a finite number");
    refuse.At(node, key + " must be a number, true / false or a text");
}

// A single id is accepted for a list parameter too; an array is refused when the rule names one
// instance only.
std::vector<std::string> References(const Refusal& refuse, const toml::node& node,
                                    const std::string& key, bool list) {
    std::vector<std::string> ids;
    if (const auto* array = node.as_array()) {
        if (!list) refuse.At(node, key + " names one instance, not a list");
        for (const auto& element : *array) ids.push_back(String(refuse, element, key + " entries"));
    } else {
        ids.push_back(String(refuse, node, key + " (the id of another instance)"));
    }
    return ids;
}

// The number the camera noise starts from: an unsigned 32-bit whole number,
// or "clock" (none: the module chooses).
std::optional<std::uint32_t> NoiseStart(const Refusal& refuse, const toml::node& node) {
    // "clock" gives no number, and any other text fails the integer test below. The range is 0 to
    // 4294967295.
    if (const auto* text = node.as_string(); text != nullptr && text->get() == "clock") return std::nullopt;
    const auto* value = node.as_integer();
    constexpr std::uint32_t kLargest = std::numeric_limits<std::uint32_t>::max();
    if (value == nullptr || value->get() < 0 || value->get() > kLargest)
        refuse.At(node, std::string(kNoiseKey) + " must be a whole number from 0 to " + std::to_string(kLargest) +
                            ", or \"clock\"");
    return static_cast<std::uint32_t>(value->get());
}

// A sync editor's setting (sync, tracks): the editor counts rows of beats, so
// it needs the bpm.
std::string EditorSetting(const Refusal& refuse, const toml::node& node, const Timeline& timeline,
                          const std::string& key) {
    // Both sync and tracks need bpm, but because bpm is read first, their place in [timeline] does
    // not matter.
    if (!(timeline.bpm > 0)) refuse.At(node, key + " needs bpm in [timeline]: the editor's rows are beats");
    return String(refuse, node, key);
}

// Each key is checked as it is met. The rules that join several keys (end after start,
// music_offset only with music) come after the loop, so they hold whatever the keys' order, and
// defaults apply when a key is missing.
void ReadDisplay(const Refusal& refuse, const toml::table& table, Timeline& timeline) {
    // First: the other times may be given in beats.
    if (const toml::node* bpm = table.get("bpm")) {
        timeline.bpm = Number(refuse, *bpm, "bpm");
        if (!(timeline.bpm > 0)) refuse.At(*bpm, "bpm must be above 0");
    }
    for (const auto& [name, node] : table) {
        const std::string key(name.str());
        if (key == "width" || key == "height") {
            const auto* value = node.as_integer();
            if (value == nullptr || value->get() < 1 || value->get() > kMaxSide)
                refuse.At(node, key + " must be a whole number from 1 to " + std::to_string(kMaxSide));
            (key == "width" ? timeline.width : timeline.height) =
                static_cast<std::uint32_t>(value->get());
        } else if (key == "fps") {
            timeline.fps = Number(refuse, node, "fps");
            // Accepts fps above 0 and up to 1000; non-finite values were already refused by
            // Number.
            if (!(timeline.fps > 0 && timeline.fps <= 1000)) refuse.At(node, "fps must be above 0 and at most 1000");
        } else if (key == "start") {
            // Start and end may be given in beats, using the bpm read above.
            timeline.start = Time(refuse, node, timeline, "start");
        } else if (key == "end") {
            timeline.end = Time(refuse, node, timeline, "end");
        } else if (key == "bpm") {
            // Already read before the loop.
            continue;
        } else if (key == "beats_per_bar") {
            const auto* value = node.as_integer();
            if (value == nullptr || value->get() < 1 || value->get() > kMaxBeatsPerBar)
                refuse.At(node, "beats_per_bar must be a whole number from 1 to " + std::to_string(kMaxBeatsPerBar));
            timeline.beatsPerBar = static_cast<int>(value->get());
        } else if (key == "music") {
            timeline.music = String(refuse, node, "music");
            timeline.musicLine = LineOf(node);
            std::error_code error;
            // The music file is checked now, against a path taken as written: it must be a regular
            // file and must open for reading.
            if (!std::filesystem::is_regular_file(timeline.music, error) ||
                !std::ifstream(timeline.music, std::ios::binary))
                refuse.At(node, "music file '" + timeline.music + "' cannot be read");
        } else if (key == "music_offset") {
            timeline.musicOffset = Time(refuse, node, timeline, "music_offset");
            // For example, 90000 s (or as many beats) is refused.
            if (std::fabs(timeline.musicOffset) > kMaxMusicOffset)
                refuse.At(node, "music_offset must lie within a day (86400 s) of the timeline's time 0");
        } else if (key == kNoiseKey) {
            timeline.noiseStart = NoiseStart(refuse, node);
        } else if (key == "rows_per_beat") {
            const auto* value = node.as_integer();
            if (value == nullptr || value->get() < 1 || value->get() > kMaxRowsPerBeat)
                refuse.At(node, "rows_per_beat must be a whole number from 1 to " + std::to_string(kMaxRowsPerBeat));
            timeline.rowsPerBeat = static_cast<int>(value->get());
        } else if (key == "sync") {
            timeline.sync = EditorSetting(refuse, node, timeline, key);
            // No bare port here: without `portAlone` the text must hold "HOST:PORT", so "1338"
            // alone is refused.
            if (!ParseSyncAddress(timeline.sync, false))
                refuse.At(node, "sync must be \"HOST:PORT\" (a port from 1 to 65535), not \"" + timeline.sync + "\"");
        } else if (key == "tracks") {
            timeline.trackFile = EditorSetting(refuse, node, timeline, key);
            timeline.trackFileLine = LineOf(node);
        } else {
            refuse.At(node, "unknown key '" + key +
                                "' in [timeline] (width, height, fps, start, end, bpm, beats_per_bar, music, "
                                "music_offset, noise, rows_per_beat, sync, tracks)");
        }
    }
    if (!(timeline.end > timeline.start)) refuse.At(table, "end must be later than start");
    if (const toml::node* offset = table.get("music_offset"); offset != nullptr && timeline.music.empty())
        refuse.At(*offset, "music_offset without music");
}

// Placement starts at the timeline's start and end, so an instance with no TStart or TEnd spans
// the whole timeline. The id is checked before the effect, and the effect is looked up by its
// Windows-1252 name, with suggestions when it is unknown. Every other key is then sorted by its
// rule's role.
InstanceSpec ReadInstance(const Refusal& refuse, const toml::table& table, const Timeline& timeline,
                          const EffectCatalog& catalog) {
    InstanceSpec instance;
    instance.line = LineOf(table);
    instance.tStart = static_cast<float>(timeline.start);
    instance.tEnd = static_cast<float>(timeline.end);
    const toml::node* effectNode = table.get(kEffectKey);
    const toml::node* idNode = table.get(kIdKey);
    if (idNode == nullptr) refuse.At(table, "[[effect]] without an id");
    instance.id = String(refuse, *idNode, "id");
    // A dot would break "id.Key" targets, which SplitParameterName splits at the first dot.
    if (instance.id.empty() || instance.id.find_first_of(" .,=") != std::string::npos)
        refuse.At(*idNode, "id must be a non-empty name without blanks, dots, commas or '='");
    if (effectNode == nullptr) refuse.At(table, "[[effect]] '" + instance.id + "' names no effect");
    instance.effect = String(refuse, *effectNode, "effect");
    const EffectInfo* info = catalog.Find(Utf8ToCp1252(instance.effect));
    if (info == nullptr) {
        std::vector<std::string> names;
        for (const EffectInfo& effect : catalog.Effects()) names.push_back(Cp1252ToUtf8(effect.name));
        refuse.At(*effectNode, "unknown effect '" + instance.effect + "'" + DidYouMean(instance.effect, names));
    }
    if (info->factory == nullptr)
        refuse.At(*effectNode, "the module offers no instances of '" + instance.effect + "'");

    for (const auto& [name, node] : table) {
        const std::string key(name.str());
        if (key == kIdKey || key == kEffectKey) continue;
        const int line = static_cast<int>(name.source().begin.line);
        const ParameterRule rule = RuleOf(*info, key);
        // TStart and TEnd are times and may be given in beats; any other placement key is stored
        // as the priority.
        if (rule.role == ParameterRole::Placement) {
            if (key == "TStart") instance.tStart = static_cast<float>(Time(refuse, node, timeline, key));
            else if (key == "TEnd") instance.tEnd = static_cast<float>(Time(refuse, node, timeline, key));
            else instance.priority = static_cast<float>(FloatNumber(refuse, node, key));
        } else if (rule.role == ParameterRole::HostOwned) {
            refuse.At(line, WhyHostOwned(key));
        } else if (!info->HasParameter(Utf8ToCp1252(key))) {
            refuse.At(line, "effect " + instance.effect + " has no parameter '" + key + "'" +
                                DidYouMean(key, ParameterNames(*info)));
        } else if (rule.role == ParameterRole::Link) {
            instance.parameters.push_back({key, {}, References(refuse, node, key, rule.list), true, line});
        } else {
            instance.parameters.push_back({key, ParameterText(refuse, node, key), {}, false, line});
        }
    }
    // Checked after every key, so TStart and TEnd may come in either order and either may keep its
    // default.
    if (!(instance.tEnd > instance.tStart))
        refuse.At(table, "'" + instance.id + "': TEnd must be later than TStart");
    return instance;
}

KeyScript ReadKey(const Refusal& refuse, const toml::table& table, const Timeline& timeline) {
    KeyScript key;
    key.line = LineOf(table);
    bool haveFrom = false, haveTo = false;
    for (const auto& [name, node] : table) {
        const std::string field(name.str());
        if (field == "key") {
            key.name = String(refuse, node, "key");
            key.virtualKey = VirtualKeyCode(key.name);
            // VirtualKeyCode returns 0 for a name it does not know.
            if (key.virtualKey == 0) refuse.At(node, "unknown key name '" + key.name + "'");
        } else if (field == "from") {
            key.from = static_cast<float>(Time(refuse, node, timeline, "from"));
            haveFrom = true;
        } else if (field == "to") {
            key.to = static_cast<float>(Time(refuse, node, timeline, "to"));
            haveTo = true;
        } else {
            refuse.At(node, "unknown field '" + field + "' in [[key]] (key, from, to)");
        }
    }
    // A virtualKey of 0 also means the key field was missing.
    if (key.virtualKey == 0 || !haveFrom || !haveTo) refuse.At(table, "[[key]] needs key, from and to");
    if (!(key.to > key.from)) refuse.At(table, "[[key]] '" + key.name + "': to must be later than from");
    return key;
}

const char* KindName(TrackKind kind) {
    switch (kind) {
        case TrackKind::Number: return "a number";
        case TrackKind::Boolean: return "a boolean";
        case TrackKind::Text: return "a text";
    }
    return "?";
}

// Formats with %g, so 1.5 reads "1.5 s".
std::string Seconds(double time) { return Printf("%g s", time); }

// The parameter a [[track]] drives: "id.Key", of an instance of the timeline,
// and a key its effect reads again after Init.
void ReadTarget(const Refusal& refuse, const toml::node& node, const Timeline& timeline,
                const EffectCatalog& catalog, Track& track) {
    // The target is split at the first dot. The instance must already be read, which is why
    // ParseTimeline reads tracks last. The parameter must exist and must be animatable.
    const std::optional<ParameterName> target = SplitParameterName(String(refuse, node, "target"));
    if (!target) refuse.At(node, "target must be \"id.Key\"");
    track.id = target->id;
    track.key = target->key;
    const InstanceSpec* instance = timeline.Find(track.id);
    if (instance == nullptr)
        refuse.At(node, "track target names unknown id '" + track.id + "'" + DidYouMean(track.id, InstanceIds(timeline)));
    const EffectInfo* info = catalog.Find(Utf8ToCp1252(instance->effect));
    // An effect missing from the catalog is refused as well, with no suggestions.
    if (info == nullptr || !info->HasParameter(Utf8ToCp1252(track.key)))
        refuse.At(node, "effect " + instance->effect + " has no parameter '" + track.key + "'" +
                            (info != nullptr ? DidYouMean(track.key, ParameterNames(*info)) : std::string()));
    const std::string why = WhyNotAnimatable(*info, track.key);
    if (!why.empty()) refuse.At(node, why);
}

TrackKey ReadTrackKey(const Refusal& refuse, const toml::node& element, const Timeline& timeline,
                      Track& track) {
    // Every field name is checked before any value is read, so an unknown field is reported first.
    const toml::table* table = element.as_table();
    if (table == nullptr) refuse.At(element, "a track key is written { time = T, value = V }");
    TrackKey key;
    key.line = LineOf(element);
    for (const auto& [name, node] : *table) {
        const std::string field(name.str());
        if (field != "time" && field != "beat" && field != "value" && field != "interpolation" &&
            field != "out_slope" && field != "in_slope")
            refuse.At(node, "unknown field '" + field +
                                "' in a track key (time or beat, value, interpolation, out_slope, in_slope)");
    }
    const toml::node* time = table->get("time");
    const toml::node* beat = table->get("beat");
    // Exactly one of time and beat: both together or neither are refused.
    if ((time == nullptr) == (beat == nullptr)) refuse.At(element, "a track key needs a time or a beat, not both");
    if (time != nullptr) {
        key.time = FloatNumber(refuse, *time, "time");
    } else {
        key.time = BeatSeconds(refuse, *beat, timeline, "beat");
        // The beat is kept as given, and it marks the key as counted in beats for the slopes
        // below.
        key.beat = Number(refuse, *beat, "beat");
    }
    // On the host's time line, as the effects see it: a key exactly at a
    // frame's time is in force in that frame.
    key.time = static_cast<float>(key.time);

    const toml::node* value = table->get("value");
    if (value == nullptr) refuse.At(element, "a track key needs a value");
    TrackKind kind = TrackKind::Number;
    if (const auto* text = value->as_string()) {
        kind = TrackKind::Text;
        key.text = text->get();
    } else if (const auto* boolean = value->as_boolean()) {
        kind = TrackKind::Boolean;
        key.number = boolean->get() ? 1 : 0;
    } else if (value->is_number()) {
        key.number = FloatNumber(refuse, *value, "value");
    } else {
        refuse.At(*value, "value must be a number, true / false or a text");
    }
    // The first key fixes the track's kind, and every later key must have the same kind.
    if (track.keys.empty()) track.kind = kind;
    if (kind != track.kind)
        refuse.At(*value, std::string("value is ") + KindName(kind) + " but the track's first key " +
                              KindName(track.kind) + ": a track holds one kind of value");

    // By default, numbers interpolate linearly and truths and texts step.
    key.interpolation = kind == TrackKind::Number ? Interpolation::Linear : Interpolation::Step;
    if (const toml::node* mode = table->get("interpolation")) {
        const std::string name = String(refuse, *mode, "interpolation");
        const std::optional<Interpolation> named = InterpolationNamed(name);
        if (!named) refuse.At(*mode, "unknown interpolation '" + name + "' (step, linear, smooth, ramp, bezier)");
        if (kind != TrackKind::Number && *named != Interpolation::Step)
            refuse.At(*mode, std::string("a track of ") + KindName(kind) + " only steps: interpolation must be \"step\"");
        key.interpolation = *named;
    }
    // A slope shapes one segment: out_slope the one this key starts, in_slope
    // the one the key before starts; each only where that key is bezier.
    const auto slope = [&](const char* field, bool shapes, const char* needs) -> std::optional<double> {
        const toml::node* node = table->get(field);
        if (node == nullptr) return std::nullopt;
        if (!shapes) refuse.At(*node, needs);
        // Per beat on a key given in beats, as the key counts.
        const double given = FloatNumber(refuse, *node, field);
        // On a key given in beats, a slope is per beat; for example, 2 per beat at 120 bpm becomes
        // 4 per second.
        const double perSecond = key.beat ? given * timeline.bpm / 60 : given;
        if (std::fabs(perSecond) > FLT_MAX) refuse.At(*node, std::string(field) + " lies beyond the 32-bit float range");
        return perSecond;
    };
    // in_slope shapes the segment that the previous key starts, so it needs that key to be bezier.
    const bool bezierBefore = !track.keys.empty() && track.keys.back().interpolation == Interpolation::Bezier;
    key.outSlope = slope("out_slope", key.interpolation == Interpolation::Bezier,
                         "out_slope needs interpolation = \"bezier\"");
    key.inSlope = slope("in_slope", bezierBefore, "in_slope needs interpolation = \"bezier\" on the key before");

    // Times are compared after float rounding, so two beats or times that round to one float are
    // refused as two keys at one time.
    if (!track.keys.empty()) {
        const double previous = track.keys.back().time;
        if (key.time == previous) refuse.At(element, "two keys at " + Seconds(key.time));
        if (key.time < previous)
            refuse.At(element, "keys out of time order: " + Seconds(key.time) + " comes after " + Seconds(previous));
    }
    return key;
}

// Only target and keys are allowed, and keys must be a non-empty array. A second track for the
// same parameter is refused; the sync editor's file tracks are added later, by ParseTimeline.
Track ReadTrack(const Refusal& refuse, const toml::table& table, const Timeline& timeline,
                const EffectCatalog& catalog) {
    Track track;
    track.line = LineOf(table);
    for (const auto& [name, node] : table) {
        const std::string field(name.str());
        if (field != "target" && field != "keys")
            refuse.At(node, "unknown field '" + field + "' in [[track]] (target, keys)");
    }
    const toml::node* target = table.get("target");
    if (target == nullptr) refuse.At(table, "[[track]] without a target (\"id.Key\")");
    ReadTarget(refuse, *target, timeline, catalog, track);
    const toml::node* keys = table.get("keys");
    const toml::array* list = keys != nullptr ? keys->as_array() : nullptr;
    if (list == nullptr || list->empty())
        refuse.At(keys != nullptr ? *keys : static_cast<const toml::node&>(table),
                  "[[track]] needs keys = [ { time = T, value = V }, ... ]");
    // `track` is passed on so that each key sees the kind and the last key of those read before
    // it.
    for (const auto& element : *list) track.keys.push_back(ReadTrackKey(refuse, element, timeline, track));
    for (const auto& other : timeline.tracks)
        if (other.id == track.id && other.key == track.key)
            refuse.At(*target, "a second track for '" + track.id + "." + track.key + "' (the first at line " +
                                   std::to_string(other.line) + ")");
    return track;
}

// Runs once every instance is read, so a reference may name an instance that comes later in the
// file.
void CheckReferences(const Refusal& refuse, const Timeline& timeline) {
    for (const auto& instance : timeline.instances)
        for (const auto& parameter : instance.parameters)
            for (const auto& id : parameter.references)
                if (timeline.Find(id) == nullptr)
                    refuse.At(parameter.line, parameter.key + " names unknown id '" + id + "'" + DidYouMean(id, InstanceIds(timeline)));
}

}  // namespace

// For example, start 0, end 1 and fps 30 give ceil(30 − 1e-9) = 30 frames at 0 to 29/30 s. The
// 1e-9 keeps a product such as 30.0000000001 from adding a frame on `end`. The count is capped at
// 1e8, and an empty or reversed span gives 0.
int Timeline::FrameCount() const {
    // The last frame lies before `end`; a time exactly on `end` is not drawn.
    const double frames = std::ceil((end - start) * fps - 1e-9);
    return frames > 0 ? static_cast<int>(std::min(frames, 1e8)) : 0;
}

double Timeline::FrameTime(int index) const { return start + index / fps; }

// Starts from a floor estimate and then steps by float comparisons, so the result is the last
// frame whose 32-bit time is at or before the wanted time. A time before start gives frame 0, and
// a time past the end gives the last frame.
int Timeline::FrameAt(double time) const {
    const int count = FrameCount();
    if (count == 0) return 0;
    const double estimate = std::floor((time - start) * fps);
    int frame = static_cast<int>(std::clamp(estimate, 0.0, static_cast<double>(count - 1)));
    const float wanted = static_cast<float>(time);
    while (frame + 1 < count && static_cast<float>(FrameTime(frame + 1)) <= wanted) ++frame;
    while (frame > 0 && static_cast<float>(FrameTime(frame)) > wanted) --frame;
    return frame;
}

// Linear search; ParseTimeline refuses duplicate ids, so the first match is the only one.
const InstanceSpec* Timeline::Find(const std::string& id) const {
    for (const auto& instance : instances)
        if (instance.id == id) return &instance;
    return nullptr;
}

// Returns an empty string on success, or a reason and leaves all three values unchanged. strtof
// must use up the whole text, so "1.5s" is refused, and the new pair must still have TEnd after
// TStart. Any key other than TStart and TEnd sets the priority.
std::string SetPlacement(const std::string& key, const std::string& text, float& tStart, float& tEnd,
                         float& priority) {
    char* end = nullptr;
    const float number = std::strtof(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(number)) return "'" + text + "' is not a number";
    const float newStart = key == "TStart" ? number : tStart;
    const float newEnd = key == "TEnd" ? number : tEnd;
    if (!(newEnd > newStart)) return "TEnd must be later than TStart";
    (key == "TStart" ? tStart : key == "TEnd" ? tEnd : priority) = number;
    return {};
}

// The names are case-sensitive. Any single character goes to LetterOrDigitKey, and anything else
// gives 0.
int VirtualKeyCode(const std::string& name) {
    struct Named {
        const char* name;
        int code;
    };
    static constexpr Named kNamed[] = {
        {"Up", fx::kKeyUp},         {"Down", fx::kKeyDown},         {"Left", fx::kKeyLeft},
        {"Right", fx::kKeyRight},   {"PageUp", fx::kKeyPageUp},     {"PageDown", fx::kKeyPageDown},
        {"Space", fx::kKeySpace},   {"Enter", fx::kKeyEnter},       {"Escape", fx::kKeyEscape},
    };
    for (const auto& named : kNamed)
        if (name == named.name) return named.code;
    return name.size() == 1 ? fx::LetterOrDigitKey(name[0]) : 0;
}

Timeline ParseTimeline(std::string_view text, const std::string& source,
                       const EffectCatalog& catalog) {
    const Refusal refuse{source};
    toml::table document;
    try {
        // A parse error becomes a refusal at the line toml++ reports.
        document = toml::parse(text, source);
    } catch (const toml::parse_error& error) {
        refuse.At(static_cast<int>(error.source().begin.line), std::string(error.description()));
    }
    Timeline timeline;
    timeline.source = source;
    // [timeline] comes first, so that bpm is known before any [[effect]] or [[key]] gives a time
    // in beats.
    if (const toml::node* display = document.get("timeline")) {
        if (!display->is_table()) refuse.At(*display, "timeline must be a table: [timeline]");
        ReadDisplay(refuse, *display->as_table(), timeline);
    }
    std::set<std::string> ids;
    const toml::array* tracks = nullptr;  // read once every instance is known
    for (const auto& [name, node] : document) {
        const std::string key(name.str());
        if (key == "timeline") continue;
        if (key != "effect" && key != "key" && key != "track")
            refuse.At(node, "unknown table '" + key + "' (timeline, effect, key, track)");
        const toml::array* array = node.as_array();
        if (array == nullptr) refuse.At(node, key + " must be written [[" + key + "]]");
        for (const auto& element : *array) {
            const toml::table* table = element.as_table();
            if (table == nullptr) refuse.At(element, key + " must be written [[" + key + "]]");
            if (key == "track") {
                tracks = array;
                continue;
            }
            if (key == "key") {
                timeline.keys.push_back(ReadKey(refuse, *table, timeline));
                continue;
            }
            InstanceSpec instance = ReadInstance(refuse, *table, timeline, catalog);
            // Ids must be unique; the second use is refused at its own line.
            if (!ids.insert(instance.id).second)
                refuse.At(instance.line, "id '" + instance.id + "' is used twice");
            timeline.instances.push_back(std::move(instance));
        }
    }
    // toml++ walks tables in key order; the run follows the file.
    std::stable_sort(timeline.instances.begin(), timeline.instances.end(),
                     [](const auto& a, const auto& b) { return a.line < b.line; });
    // Parameters are put back in file order as well.
    for (auto& instance : timeline.instances)
        std::stable_sort(instance.parameters.begin(), instance.parameters.end(),
                         [](const auto& a, const auto& b) { return a.line < b.line; });
    CheckReferences(refuse, timeline);
    if (timeline.instances.empty()) refuse.At(1, "the timeline has no [[effect]]");
    if (tracks != nullptr)
        for (const auto& element : *tracks)
            timeline.tracks.push_back(ReadTrack(refuse, *element.as_table(), timeline, catalog));
    // Tracks from the sync editor's file come after the file's own [[track]] tables.
    AddTrackFileTracks(timeline, catalog);
    return timeline;
}

std::string ReadTimelineText(const std::string& path) {
    // Read in binary, so the text reaches toml++ byte for byte.
    std::ifstream file(path, std::ios::binary);
    if (!file) throw TimelineError(path + ": cannot open the timeline file");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

Timeline ReadTimeline(const std::string& path, const EffectCatalog& catalog) {
    return ParseTimeline(ReadTimelineText(path), path, catalog);
}

std::optional<ParameterName> SplitParameterName(std::string_view name) {
    // The first dot splits: "a.b.c" gives id "a" and key "b.c", while ".b" and "a." give nothing.
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
    return ParameterName{std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
}

std::string WhyHostOwned(const std::string& key) {
    // Camera gets its own reason, naming the CamReader that hands it over; any other host-owned
    // key gets the general one.
    return key == "Camera" ? "Camera is handed over by a CamReader: list this id in its Client"
                           : key + " is set by the host, not by the timeline";
}

}  // namespace fxhost
