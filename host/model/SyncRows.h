// Tracks on the rows of a sync editor: the tracker-like editors that demo
// makers drive parameters with, live over a socket (host/studio/live/
// SyncClient) or through the XML file they save (RocketFile). The editor
// counts time in whole rows, `rows_per_beat` of them to a beat at the
// timeline's bpm, from time 0 (as beats count); it names a track "ID:KEY" and
// holds 32-bit float keys, each with one of four interpolations towards the
// next key that are exactly the host's step, linear, smooth (u²(3 − 2u)) and
// ramp (u²), on the same fraction u of the way between two keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "EffectCatalog.h"
#include "Timeline.h"
#include "Track.h"

namespace fxhost {

constexpr int kMaxRowsPerBeat = 1000;
// The editor's port when an address gives none.
constexpr std::uint16_t kDefaultSyncPort = 1338;

// Interpolation codes as the editor writes and sends them: 0 step, 1 linear,
// 2 smooth, 3 ramp; 4 and above mean nothing.
constexpr std::uint8_t kRowCodes = 4;
// The host's interpolation of `code` (< kRowCodes).
Interpolation InterpolationOfRowCode(std::uint8_t code);
// The editor's code of `mode`; none for one it has no code for (bezier).
std::optional<std::uint8_t> RowCodeOf(Interpolation mode);

// A key of the editor.
struct RowKey {
    std::uint32_t row = 0;
    float value = 0;
    std::uint8_t code = 0;  // interpolation towards the next key, < kRowCodes
    int line = 0;           // in the editor's file; 0 when it came otherwise
};

// "ID:KEY", the name of the editor's track of parameter KEY of instance ID.
std::string SyncTrackName(const std::string& id, const std::string& key);
// A name split at its last colon (ids may hold one, parameter names do not);
// nothing when it has none or either side is empty.
std::optional<ParameterName> SplitSyncTrackName(std::string_view name);

// A parameter the editor may drive: one a track may drive (WhyNotAnimatable).
struct SyncTarget {
    std::string id, key;  // UTF-8
    TrackKind kind = TrackKind::Number;
    std::string name;  // SyncTrackName(id, key)
};
// Every such parameter of every instance: instances in timeline order, each
// effect's parameters in table order.
std::vector<SyncTarget> SyncTargets(const Timeline& timeline, const EffectCatalog& catalog);

// Rows and seconds at the timeline's bpm (> 0) and rows_per_beat.
double RowSeconds(const Timeline& timeline, double row);
double RowAt(const Timeline& timeline, double seconds);
// Whether `row` lies after the timeline's end.
bool RowBeyondEnd(const Timeline& timeline, std::uint32_t row);

// The track of `target` made of editor keys (at least one, ascending rows, one
// a row): times on the host's 32-bit time line, given in beats (row /
// rows_per_beat). A number track takes each value as its shortest decimal (so
// that a file writes what the editor shows); a truth track takes value ≠ 0, a
// text track the value's shortest text: both only step, and the keys whose
// code is not step are added to `notStepped` when it is given. Of rows so far
// out that two share a 32-bit time, the later one's key is kept.
Track TrackOfRows(const SyncTarget& target, const std::vector<RowKey>& keys, const Timeline& timeline,
                  std::vector<RowKey>* notStepped = nullptr);

// Something said about one key or track of a timeline, by its line there.
struct RowNote {
    int line = 0;
    std::string text;
};
// The editor's keys of a track of the timeline, or why it cannot have them.
struct TrackRows {
    std::vector<RowKey> keys;
    std::optional<RowNote> refusal;  // the track as a whole cannot go to the editor
    bool neverFits = false;          // with a refusal: none of the track's kind or keys ever could
    std::vector<RowNote> rounded;    // keys moved to their nearest row
};
// The editor holds numbers on rows: a text track or a key the editor has no
// interpolation for (bezier) never fit; a key before time 0 refuses the track,
// and so does a key off the rows, unless `round` moves it to the nearest row
// (said in `rounded`; two keys on one row still refuse). A key is on row R
// when R's time, on the host's 32-bit time line, is the key's time.
TrackRows RowsOfTrack(const Track& track, const Timeline& timeline, bool round);

// A sync editor's address, "HOST:PORT" ("[V6ADDRESS]:PORT"); with
// `portAlone`, a bare "PORT" too, on this machine (127.0.0.1). Ports are 1
// to 65535.
struct SyncAddress {
    std::string host;
    std::uint16_t port = kDefaultSyncPort;

    std::string Text() const;  // as the user writes it
};
std::optional<SyncAddress> ParseSyncAddress(std::string_view text, bool portAlone);

}  // namespace fxhost
