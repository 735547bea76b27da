#include "TimelineEdits.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <toml++/toml.h>

#include "host/model/ParameterRules.h"
#include "host/model/Timeline.h"
#include "common/ShortestNumber.h"
#include "host/model/TomlValues.h"

namespace fxhost {
namespace {

// Numbers as a timeline file holds them: the shortest text that the reader
// takes back as the very value the model holds. ShortestFloatText for 32-bit
// floats held in a double (key times, TStart, TEnd, Priority),
// ShortestDoubleText for doubles (values, beats, slopes).
using fxcommon::ShortestDoubleText;
using fxcommon::ShortestFloatText;
using fxcommon::ShortestTextReadingBack;

// A replacement of the bytes [begin, end) of the file.
struct Splice {
    std::size_t begin, end;
    std::string text;
};

// Byte offsets of the start of each line (line 1 at index 0).
std::vector<std::size_t> LineStarts(std::string_view text) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') starts.push_back(i + 1);
    return starts;
}

// toml++ counts columns in code points from 1; this is the byte offset.
std::size_t Offset(std::string_view text, const std::vector<std::size_t>& starts, const toml::source_position& at) {
    std::size_t offset = starts.at(at.line - 1);
    for (std::uint32_t column = 1; column < at.column && offset < text.size(); ++column) {
        ++offset;  // past the code point's first byte, then its continuation bytes
        while (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) ++offset;
    }
    return offset;
}

// The [[track]] of the document whose target is "id.key", or null.
const toml::table* TrackTable(const toml::table& document, const Track& track) {
    if (const toml::array* tracks = document["track"].as_array())
        for (const toml::node& node : *tracks)
            if (const toml::table* table = node.as_table();
                table != nullptr && (*table)["target"].value<std::string>() == track.id + "." + track.key)
                return table;
    return nullptr;
}

// The shortest number of beats that the reader takes back as `seconds`, a
// 32-bit float value.
std::string BeatsOf(double seconds, double bpm) {
    const auto time = static_cast<float>(seconds);
    return ShortestTextReadingBack(seconds * bpm / 60, [&](double beat) {
        const double back = BeatSeconds(beat, bpm);
        return std::fabs(back) <= FLT_MAX && static_cast<float>(back) == time;
    });
}

// A slope (value per second) as a key counts it: per beat on a key written in
// beats (bpm > 0), else per second.
std::string SlopeText(double perSecond, double bpm) {
    if (bpm <= 0) return ShortestDoubleText(perSecond);
    return ShortestTextReadingBack(perSecond * 60 / bpm, [&](double perBeat) { return perBeat * bpm / 60 == perSecond; });
}

// A new value of TStart, TEnd or Priority: the float the model holds as the
// shortest number, in beats where the file gives that time in beats; nothing
// when `text` is not a number (it is then written as typed).
std::optional<std::string> PlacementToml(const ValueEdit& edit, const toml::node* inFile, double bpm) {
    char* end = nullptr;
    const float value = std::strtof(edit.text.c_str(), &end);
    if (end == edit.text.c_str() || *end != '\0' || !std::isfinite(value)) return std::nullopt;
    const toml::table* given = inFile != nullptr ? inFile->as_table() : nullptr;
    if (given != nullptr && given->is_inline() && given->contains("beat") && bpm > 0 && edit.key != "Priority")
        return "{ beat = " + BeatsOf(value, bpm) + " }";
    return ShortestFloatText(value);
}

}  // namespace

std::string KeysToml(const Track& track, double bpm) {
    const Interpolation usual = track.kind == TrackKind::Number ? Interpolation::Linear : Interpolation::Step;
    const auto inBeats = static_cast<std::size_t>(
        std::count_if(track.keys.begin(), track.keys.end(), [](const TrackKey& key) { return key.beat.has_value(); }));
    std::string text = "[\n";
    for (std::size_t i = 0; i < track.keys.size(); ++i) {
        const TrackKey& key = track.keys[i];
        // A key added to a track whose other keys are all in beats joins them.
        const bool beats = bpm > 0 && (key.beat || (track.keys.size() > 1 && inBeats + 1 == track.keys.size()));
        if (!beats) {
            text += "  { time = " + ShortestFloatText(key.time);
        } else if (key.beat && static_cast<float>(BeatSeconds(*key.beat, bpm)) == static_cast<float>(key.time)) {
            text += "  { beat = " + ShortestDoubleText(*key.beat);
        } else {  // moved since it was read
            text += "  { beat = " + BeatsOf(key.time, bpm);
        }
        switch (track.kind) {
        case TrackKind::Number: text += ", value = " + ShortestDoubleText(key.number); break;
        case TrackKind::Boolean: text += key.number != 0 ? ", value = true" : ", value = false"; break;
        case TrackKind::Text: text += ", value = " + TomlString(key.text); break;
        }
        if (key.interpolation != usual)
            text += std::string(", interpolation = \"") + InterpolationName(key.interpolation) + "\"";
        // Only the slopes that shape a segment: the reader refuses the others.
        const double slopeBpm = beats ? bpm : 0;
        if (key.outSlope && key.interpolation == Interpolation::Bezier)
            text += ", out_slope = " + SlopeText(*key.outSlope, slopeBpm);
        if (key.inSlope && i > 0 && track.keys[i - 1].interpolation == Interpolation::Bezier)
            text += ", in_slope = " + SlopeText(*key.inSlope, slopeBpm);
        text += " },\n";
    }
    return text + "]";
}

std::string ApplyEdits(std::string_view text, const std::string& source, const std::vector<ValueEdit>& edits,
                       const std::vector<const Track*>& tracks) {
    toml::table document;
    try {
        document = toml::parse(text, std::string_view(source));
    } catch (const toml::parse_error& error) {
        throw TimelineError(source + ":" + std::to_string(error.source().begin.line) + ": " +
                            std::string(error.description()));
    }
    const std::vector<std::size_t> starts = LineStarts(text);
    const double bpm = document["timeline"]["bpm"].value<double>().value_or(0);
    std::vector<Splice> splices;
    for (std::size_t e = 0; e < edits.size(); ++e) {
        const ValueEdit& edit = edits[e];
        // A value edited twice: the last edit wins.
        if (std::any_of(edits.begin() + static_cast<std::ptrdiff_t>(e) + 1, edits.end(),
                        [&](const ValueEdit& later) { return later.id == edit.id && later.key == edit.key; }))
            continue;
        const toml::table* instance = nullptr;
        if (const toml::array* effects = document["effect"].as_array())
            for (const toml::node& node : *effects)
                if (const toml::table* table = node.as_table(); table != nullptr && (*table)["id"].value<std::string>() == edit.id)
                    instance = table;
        if (instance == nullptr) throw TimelineError(source + ": no [[effect]] with id '" + edit.id + "'");
        const int line = static_cast<int>(instance->source().begin.line);
        const ParameterRole role = RoleOfKey(edit.key);
        if (!TakesText(role))
            throw TimelineError(source + ":" + std::to_string(line) + ": " + edit.key + " links instances; edit it in the file");
        const toml::node* value = instance->get(edit.key);
        std::optional<std::string> placement;
        if (role == ParameterRole::Placement) placement = PlacementToml(edit, value, bpm);
        const std::string written = placement ? *placement : TomlValue(edit.kind, edit.text);
        if (value != nullptr) {
            splices.push_back(
                {Offset(text, starts, value->source().begin), Offset(text, starts, value->source().end), written});
            continue;
        }
        // After the line of the table's last value (or its header).
        std::uint32_t last = instance->source().begin.line;
        for (const auto& [name, node] : *instance) last = std::max(last, node.source().end.line);
        const std::size_t at = last < starts.size() ? starts[last] : text.size();
        std::string added = edit.key + " = " + written + "\n";
        if (at == text.size() && !text.empty() && text.back() != '\n') added = "\n" + added;
        splices.push_back({at, at, added});
    }
    std::string added;  // tracks the file lacks, appended at its end
    for (const Track* track : tracks) {
        const toml::table* table = TrackTable(document, *track);
        const toml::node* keys = table != nullptr ? table->get("keys") : nullptr;
        if (keys != nullptr) {
            splices.push_back({Offset(text, starts, keys->source().begin), Offset(text, starts, keys->source().end),
                               KeysToml(*track, bpm)});
            continue;
        }
        if (table != nullptr)
            throw TimelineError(source + ":" + std::to_string(table->source().begin.line) + ": [[track]] without keys");
        added += "\n[[track]]\ntarget = " + TomlString(track->id + "." + track->key) + "\nkeys = " + KeysToml(*track, bpm) +
                 "\n";
    }
    if (!added.empty()) {
        if (!text.empty() && text.back() != '\n') added.insert(0, "\n");
        // First among splices at the file's end: applied first, so that a value
        // added to the last [[effect]] lands before the new tables.
        splices.insert(splices.begin(), {text.size(), text.size(), added});
    }
    // From the end backwards, so earlier offsets stay valid.
    std::stable_sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) { return a.begin > b.begin; });
    std::string result(text);
    for (const Splice& splice : splices) result.replace(splice.begin, splice.end - splice.begin, splice.text);
    return result;
}

}  // namespace fxhost
