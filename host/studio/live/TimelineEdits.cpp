/*
 * Writes value and track edits back into a timeline's TOML text and leaves every other byte as it
 * was. ApplyEdits parses the text with toml++ only to find where each edited value or [[track]]
 * keys array sits. LineStarts and Offset turn those source positions into byte offsets, and each
 * change is collected as a Splice. The splices are applied from the end of the text backwards, so
 * offsets taken from the original text stay right. KeysToml renders a track's keys as the array of
 * inline tables that a track splice writes.
 */
#include "TimelineEdits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <toml++/toml.h>

#include "host/model/ParameterRules.h"
#include "host/model/Text.h"
#include "host/model/Timeline.h"

namespace fxhost::studio {
namespace {

// A replacement of the bytes [begin, end) of the file.
struct Splice {
    // Offsets index the original text; begin == end inserts `text` at that byte.
    std::size_t begin, end;
    std::string text;
};

// Byte offsets of the start of each line (line 1 at index 0).
std::vector<std::size_t> LineStarts(std::string_view text) {
    // Each '\n' at i starts a line at i + 1, so "a\nb" gives {0, 2}; a trailing newline adds a
    // start equal to the text's size.
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') starts.push_back(i + 1);
    return starts;
}

// toml++ counts columns in code points from 1; this is the byte offset.
std::size_t Offset(std::string_view text, const std::vector<std::size_t>& starts, const toml::source_position& at) {
    // at() throws std::out_of_range for a line past the text. Example: column 3 of a line starting
    // at byte 10 whose first character is a two-byte é steps to 12, then to 13, the third
    // character's first byte.
    std::size_t offset = starts.at(at.line - 1);
    for (std::uint32_t column = 1; column < at.column && offset < text.size(); ++column) {
        ++offset;  // past the code point's first byte, then its continuation bytes
        while (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) ++offset;
    }
    return offset;
}

// The [[track]] of the document whose target is "id.key", or null.
const toml::table* TrackTable(const toml::table& document, const Track& track) {
    // The whole target string is compared, so a track "a.b" does not match a table targeting
    // "a.bc"; the first matching table is returned.
    if (const toml::array* tracks = document["track"].as_array())
        for (const toml::node& node : *tracks)
            if (const toml::table* table = node.as_table();
                table != nullptr && (*table)["target"].value<std::string>() == track.id + "." + track.key)
                return table;
    return nullptr;
}

}  // namespace

std::string KeysToml(const Track& track) {
    // A key whose interpolation is its kind's usual one (linear for numbers, step otherwise) is
    // written without it, so only other modes are spelled out.
    const Interpolation usual = track.kind == TrackKind::Number ? Interpolation::Linear : Interpolation::Step;
    std::string text = "[\n";
    for (const TrackKey& key : track.keys) {
        // A key that has a beat is written by its beat alone, otherwise by its time in seconds.
        text += key.beat ? Printf("  { beat = %.9g", *key.beat) : Printf("  { time = %.9g", key.time);
        switch (track.kind) {
        case TrackKind::Number: text += Printf(", value = %.9g", key.number); break;
        case TrackKind::Boolean: text += key.number != 0 ? ", value = true" : ", value = false"; break;
        case TrackKind::Text: text += ", value = " + TomlString(key.text); break;
        }
        if (key.interpolation != usual)
            text += std::string(", interpolation = \"") + InterpolationName(key.interpolation) + "\"";
        text += " },\n";
    }
    return text + "]";
}

// Parse errors and edits that cannot be placed throw TimelineError as "source:line: reason" or
// "source: reason", so no half-edited text is ever returned.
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
    std::vector<Splice> splices;
    for (std::size_t e = 0; e < edits.size(); ++e) {
        const ValueEdit& edit = edits[e];
        // A value edited twice: the last edit wins.
        if (std::any_of(edits.begin() + static_cast<std::ptrdiff_t>(e) + 1, edits.end(),
                        [&](const ValueEdit& later) { return later.id == edit.id && later.key == edit.key; }))
            continue;
        // When several [[effect]] tables carry the id, the loop keeps the last one.
        const toml::table* instance = nullptr;
        if (const toml::array* effects = document["effect"].as_array())
            for (const toml::node& node : *effects)
                if (const toml::table* table = node.as_table(); table != nullptr && (*table)["id"].value<std::string>() == edit.id)
                    instance = table;
        if (instance == nullptr) throw TimelineError(source + ": no [[effect]] with id '" + edit.id + "'");
        const int line = static_cast<int>(instance->source().begin.line);
        // Link and host-owned keys are refused here as well, so no splice lands where instances
        // refer to each other.
        if (const ParameterRole role = RoleOfKey(edit.key); role == ParameterRole::Link || role == ParameterRole::HostOwned)
            throw TimelineError(source + ":" + std::to_string(line) + ": " + edit.key + " links instances; edit it in the file");
        const std::string written = TomlValue(edit.kind, edit.text);
        // An existing value is replaced over its own source span only, so the key, spacing and any
        // comment after it on the line stay.
        if (const toml::node* value = instance->get(edit.key)) {
            splices.push_back(
                {Offset(text, starts, value->source().begin), Offset(text, starts, value->source().end), written});
            continue;
        }
        // After the line of the table's last value (or its header).
        std::uint32_t last = instance->source().begin.line;
        for (const auto& [name, node] : *instance) last = std::max(last, node.source().end.line);
        const std::size_t at = last < starts.size() ? starts[last] : text.size();
        std::string added = edit.key + " = " + written + "\n";
        // A file without a final newline gets one before the added key; otherwise the key would
        // join the last line.
        if (at == text.size() && !text.empty() && text.back() != '\n') added = "\n" + added;
        splices.push_back({at, at, added});
    }
    std::string added;  // tracks the file lacks, appended at its end
    for (const Track* track : tracks) {
        const toml::table* table = TrackTable(document, *track);
        const toml::node* keys = table != nullptr ? table->get("keys") : nullptr;
        if (keys != nullptr) {
            splices.push_back({Offset(text, starts, keys->source().begin), Offset(text, starts, keys->source().end),
                               KeysToml(*track)});
            continue;
        }
        // A matching [[track]] with no keys array has nowhere to splice, so the whole write is
        // refused.
        if (table != nullptr)
            throw TimelineError(source + ":" + std::to_string(table->source().begin.line) + ": [[track]] without keys");
        // Tracks the file lacks are gathered into one text, which becomes a single splice at the
        // file's end.
        added += "\n[[track]]\ntarget = " + TomlString(track->id + "." + track->key) + "\nkeys = " + KeysToml(*track) +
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
    // Each replacement changes only bytes at or after its begin, and every splice still to come
    // begins at or before it, so their offsets stay valid.
    for (const Splice& splice : splices) result.replace(splice.begin, splice.end - splice.begin, splice.text);
    return result;
}

}  // namespace fxhost::studio
