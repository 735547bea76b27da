/*
 * Converts between the host's tracks and a sync editor's rows. The timeline's bpm and
 * rows_per_beat turn rows into seconds and back, and every comparison of times is made after
 * rounding to the host's 32-bit float time line. TrackOfRows builds a host Track from editor keys.
 * RowsOfTrack goes the other way: it refuses a whole track at its first key that cannot sit on a
 * row. SyncTargets lists the parameters the editor may drive, by their "ID:KEY" names.
 * ParseSyncAddress and SyncAddress::Text read and write the editor's network address.
 */
#include "SyncRows.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include "ParameterRules.h"
#include "Text.h"
#include "ValueChecks.h"
#include "common/ShortestNumber.h"

namespace fxhost {
namespace {

// In the editor's code order.
constexpr Interpolation kByCode[kRowCodes] = {Interpolation::Step, Interpolation::Linear, Interpolation::Smooth,
                                              Interpolation::Ramp};

// `value` as the double of its shortest text: 0.3f becomes 0.3, not
// 0.30000001192092896, so that a timeline file writes what the editor shows.
double ShortestDecimal(float value) {
    // ShortestText gives the shortest decimal that reads back as the same float; parsing it as a
    // double drops the float's binary tail. If the parse fails, `decimal` keeps the float's
    // widened value.
    const std::string text = fxcommon::ShortestText(value);
    double decimal = value;
    std::from_chars(text.data(), text.data() + text.size(), decimal);
    return decimal;
}

// Keys and rows are compared only after this rounding, so two times that differ as doubles can
// still count as the same instant.
float OnTimeLine(double seconds) { return static_cast<float>(seconds); }

}  // namespace

// Codes 4 and above read as code 0 (step), so an out-of-range code never indexes past the table.
Interpolation InterpolationOfRowCode(std::uint8_t code) { return kByCode[code < kRowCodes ? code : 0]; }

// Searches the table in reverse; bezier is not in it and gets nothing.
std::optional<std::uint8_t> RowCodeOf(Interpolation mode) {
    for (std::uint8_t code = 0; code < kRowCodes; ++code)
        if (kByCode[code] == mode) return code;
    return std::nullopt;
}

// The id is not checked for colons: SplitSyncTrackName splits at the last colon, so an id holding
// one still round-trips while the key holds none.
std::string SyncTrackName(const std::string& id, const std::string& key) { return id + ":" + key; }

std::optional<ParameterName> SplitSyncTrackName(std::string_view name) {
    // The last colon decides: "a:b:Size" gives id "a:b" and key "Size", while ":Size" and "a:"
    // give nothing.
    const std::size_t colon = name.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == name.size()) return std::nullopt;
    return ParameterName{std::string(name.substr(0, colon)), std::string(name.substr(colon + 1))};
}

// An effect missing from the catalog is skipped. A parameter is listed when WhyNotAnimatable has
// no reason against it, and its track kind follows from its rule's kind.
std::vector<SyncTarget> SyncTargets(const Timeline& timeline, const EffectCatalog& catalog) {
    std::vector<SyncTarget> targets;
    for (const InstanceSpec& instance : timeline.instances) {
        const EffectInfo* info = catalog.Find(Utf8ToCp1252(instance.effect));
        if (info == nullptr) continue;  // the reader accepted the timeline: not expected
        for (const std::string& key : ParameterNames(*info))
            if (WhyNotAnimatable(*info, key).empty())
                targets.push_back(
                    {instance.id, key, TrackKindOf(RuleOf(*info, key).kind), SyncTrackName(instance.id, key)});
    }
    return targets;
}

double RowSeconds(const Timeline& timeline, double row) { return timeline.BeatTime(row / timeline.rowsPerBeat); }

// Counts rows from time 0. For example, 0.75 s at 120 bpm and 8 rows a beat gives 0.75 × 120 / 60
// × 8 = 12.
double RowAt(const Timeline& timeline, double seconds) { return seconds * timeline.bpm / 60 * timeline.rowsPerBeat; }

bool RowBeyondEnd(const Timeline& timeline, std::uint32_t row) {
    // Both sides are rounded to float, so a row whose time rounds onto `end` does not count as
    // beyond it.
    return OnTimeLine(RowSeconds(timeline, row)) > OnTimeLine(timeline.end);
}

// Keys are taken in the given order. Each key keeps its beat exactly (row / rows_per_beat), and
// its time is derived from that beat and rounded to float.
Track TrackOfRows(const SyncTarget& target, const std::vector<RowKey>& keys, const Timeline& timeline,
                  std::vector<RowKey>* notStepped) {
    Track track;
    track.id = target.id;
    track.key = target.key;
    track.kind = target.kind;
    for (const RowKey& row : keys) {
        TrackKey key;
        // For example, row 12 at 8 rows a beat is beat 1.5.
        key.beat = static_cast<double>(row.row) / timeline.rowsPerBeat;
        key.time = OnTimeLine(timeline.BeatTime(*key.beat));
        key.line = row.line;
        key.interpolation = InterpolationOfRowCode(row.code);
        switch (target.kind) {
        case TrackKind::Number: key.number = ShortestDecimal(row.value); break;
        // Any value other than zero becomes 1, negative values included.
        case TrackKind::Boolean: key.number = row.value != 0 ? 1 : 0; break;
        case TrackKind::Text: key.text = fxcommon::ShortestText(row.value); break;
        }
        // Truth and text tracks can only step, so any other code is forced to step, and the
        // editor's key is reported as it came.
        if (target.kind != TrackKind::Number && key.interpolation != Interpolation::Step) {
            key.interpolation = Interpolation::Step;
            if (notStepped != nullptr) notStepped->push_back(row);
        }
        // Rows far out can share a 32-bit time: the later row's key is the one in force.
        if (!track.keys.empty() && track.keys.back().time == key.time) track.keys.back() = std::move(key);
        else track.keys.push_back(std::move(key));
    }
    return track;
}

// Works key by key and stops at the first refusal. The refusal clears the keys and rounding notes
// gathered so far, so a refused result holds only its reason.
TrackRows RowsOfTrack(const Track& track, const Timeline& timeline, bool round) {
    TrackRows rows;
    const std::string target = track.id + "." + track.key;
    // A line of 0 or below falls back to the track's own line. The lambda returns `rows` so that
    // each refusal site can hand it straight back.
    const auto refuse = [&](int line, std::string text) {
        rows.keys.clear();
        rows.rounded.clear();
        rows.refusal = RowNote{line > 0 ? line : track.line, std::move(text)};
        return rows;
    };
    if (track.kind == TrackKind::Text) {
        rows.neverFits = true;
        return refuse(track.line, target + " holds texts; a sync editor holds numbers only");
    }
    std::map<std::uint32_t, int> lineOfRow;  // keys placed so far, for two on one row
    for (const TrackKey& key : track.keys) {
        const int line = key.line > 0 ? key.line : track.line;
        const std::optional<std::uint8_t> code = RowCodeOf(key.interpolation);
        // Reset for every key and true only when a key lacks a code. A key that is off the rows,
        // or two keys on one row, leave it false, since other settings or --round might still make
        // the track fit.
        rows.neverFits = !code;
        if (!code)
            return refuse(line, Printf("%s: a %s key, which a sync editor has no interpolation for", target.c_str(),
                                       InterpolationName(key.interpolation)));
        const double exact = RowAt(timeline, key.time);
        // Rounding to the nearest row; the negated test also refuses NaN. For example, 0.8 s at
        // 120 bpm and 8 rows a beat is row 12.8, which rounds to row 13 (0.8125 s). Those times
        // differ, so without `round` the key is refused as lying between rows 12 and 13, and with
        // `round` it moves to row 13 and a note says so.
        const double nearest = std::round(exact);
        if (!(nearest >= 0 && nearest <= std::numeric_limits<std::int32_t>::max()))
            return refuse(line, Printf("%s: a key at %g s lies outside the editor's rows (from 0)", target.c_str(),
                                       key.time));
        const auto row = static_cast<std::uint32_t>(nearest);
        if (OnTimeLine(RowSeconds(timeline, row)) != OnTimeLine(key.time)) {
            if (!round)
                return refuse(line, Printf("%s: a key at %g s lies between rows %u and %u (%d rows a beat); give "
                                           "--round to move it to the nearest",
                                           target.c_str(), key.time, static_cast<unsigned>(std::floor(exact)),
                                           static_cast<unsigned>(std::floor(exact)) + 1, timeline.rowsPerBeat));
            rows.rounded.push_back({line, Printf("%s: the key at %g s (row %.3f) moves to row %u (%g s)",
                                                 target.c_str(), key.time, exact, row, RowSeconds(timeline, row))});
        }
        // When the row is already taken, emplace returns the earlier key's entry, and its line is
        // named in the refusal.
        if (const auto [at, added] = lineOfRow.emplace(row, line); !added)
            return refuse(line, Printf("%s: this key and the one at line %d fall on one row (%u)", target.c_str(),
                                       at->second, row));
        // The value is narrowed to the editor's 32-bit float.
        rows.keys.push_back({row, static_cast<float>(key.number), *code, line});
    }
    return rows;
}

std::string SyncAddress::Text() const {
    // A host holding a colon, as an IPv6 address does, is bracketed: "::1" with port 1338 gives
    // "[::1]:1338".
    return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<SyncAddress> ParseSyncAddress(std::string_view text, bool portAlone) {
    SyncAddress address;
    std::string_view port = text;
    // The port follows the last colon, so "[::1]:1338" splits into "[::1]" and "1338"; the
    // brackets are then stripped.
    const std::size_t colon = text.rfind(':');
    if (colon != std::string_view::npos) {
        std::string_view host = text.substr(0, colon);
        if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
        // An empty host, or brackets or blanks left over after the strip, are refused.
        if (host.empty() || host.find_first_of("[] \t") != std::string_view::npos) return std::nullopt;
        address.host = std::string(host);
        port = text.substr(colon + 1);
    } else if (portAlone) {
        address.host = "127.0.0.1";
    } else {
        return std::nullopt;
    }
    unsigned number = 0;
    const std::from_chars_result read = std::from_chars(port.data(), port.data() + port.size(), number);
    // from_chars must use up the whole port text, so "1338x" fails, and so does a leading '+'; 0
    // and anything above 65535 are refused too.
    if (port.empty() || read.ec != std::errc() || read.ptr != port.data() + port.size() || number < 1 || number > 65535)
        return std::nullopt;
    address.port = static_cast<std::uint16_t>(number);
    return address;
}

}  // namespace fxhost
