// A track: one parameter of one instance animated over the timeline by keys,
// each a time, a value and how the value moves on to the next key. The run
// evaluates a track at every frame and hands the value over as text, the way
// the parameter protocol writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fxhost {

// How a value moves from one key to the next; u runs from 0 at the key to 1 at
// the next one.
enum class Interpolation {
    Step,    // holds the key's value until the next key
    Linear,  // u
    Smooth,  // smoothstep: u²(3 − 2u)
    Ramp,    // quadratic ease-in: u²
    Bezier,  // cubic Hermite curve with the slopes of the segment's two ends (Track::OutSlopeAt, InSlopeAt)
};

// "step", "linear", "smooth", "ramp", "bezier"; nothing for any other name.
std::optional<Interpolation> InterpolationNamed(std::string_view name);
// The name of `mode`, as a timeline writes it.
const char* InterpolationName(Interpolation mode);

// The value between two keys, `u` from 0 to 1. Not for Bezier, which needs
// the slopes: Hermite, or Track::NumberAt.
double Interpolate(Interpolation mode, double from, double to, double u);
// The cubic Hermite curve from `from` to `to` over `span` seconds (> 0), with
// slopes `fromSlope` and `toSlope` (value per second) at its ends, at `u` from
// 0 to 1.
double Hermite(double from, double to, double fromSlope, double toSlope, double span, double u);

enum class TrackKind {
    Number,   // interpolated as the keys say; handed over as "%f" of the 32-bit float
    Boolean,  // steps only; "true" / "false"
    Text,     // steps only; the key's text
};

struct TrackKey {
    double time = 0;     // seconds on the timeline, a 32-bit float value like the frames' times
    double number = 0;   // Number: the value (within the 32-bit float range); Boolean: 0 or 1
    std::string text;    // Text: UTF-8
    Interpolation interpolation = Interpolation::Step;  // towards the next key
    int line = 0;
    std::optional<double> beat;  // the time as the file gave it in beats, if it did
    // Slopes of a bezier segment at this key, value per second (a file gives
    // them per beat on a key given in beats). outSlope shapes the segment to
    // the next key when this key is Bezier; inSlope the one from the key
    // before when that key is Bezier. None: the default (Track::OutSlopeAt).
    // Finite and within the 32-bit float range, as the reader takes them.
    std::optional<double> outSlope, inSlope;
};

// A key of a number track.
inline TrackKey NumberKey(double time, double number, Interpolation interpolation) {
    TrackKey key;
    key.time = time;
    key.number = number;
    key.interpolation = interpolation;
    return key;
}

// Room for the text of a number or boolean: "%f" of the largest 32-bit float
// takes 46 characters.
constexpr std::size_t kTrackTextSize = 64;

// A track's value at some time, before it is written as text: equal samples
// give equal texts, so a held value costs a comparison and no formatting.
struct TrackSample {
    std::uint32_t bits = 0;  // numbers: the bits of the 32-bit float; booleans: 0 or 1
    std::size_t key = 0;     // texts: the key in force; otherwise 0

    bool operator==(const TrackSample& other) const { return bits == other.bits && key == other.key; }
};

struct Track {
    std::string id;   // the instance
    std::string key;  // its parameter (UTF-8, as the timeline writes it)
    TrackKind kind = TrackKind::Number;
    std::vector<TrackKey> keys;  // at least one; times strictly increasing
    int line = 0;

    // The key in force at `time` seconds: the last one at or before it, or the
    // first one before the first key.
    std::size_t KeyAt(double time) const;
    // The value of a Number or Boolean track at `time`: the first key's value
    // before the first key, the last key's value from the last key on.
    double NumberAt(double time) const;
    // The slopes a bezier segment takes at key `index` (value per second): the
    // key's own, else that of a smooth (Catmull-Rom) curve through its
    // neighbours, (v[i+1] − v[i−1]) / (t[i+1] − t[i−1]); one-sided at the
    // first and last key, 0 for a single key.
    double OutSlopeAt(std::size_t index) const;
    double InSlopeAt(std::size_t index) const;
    TrackSample SampleAt(double time) const;
    // A sample as parameter text: numbers as the protocol writes a float ("%f"
    // of the 32-bit value), booleans "true" / "false", both written into
    // `buffer`; a text is the key's own. Allocates nothing; the view lives as
    // long as `buffer` and the track.
    std::string_view Text(const TrackSample& sample, char (&buffer)[kTrackTextSize]) const;
    std::string_view TextAt(double time, char (&buffer)[kTrackTextSize]) const {
        return Text(SampleAt(time), buffer);
    }

    // Puts `added` in time order; a key at the same time takes its value and
    // keeps its interpolation, slopes and beat.
    void SetKey(const TrackKey& added);
    // Removes the key within `within` seconds of `time` (the nearest one).
    // Returns false when there is none.
    bool RemoveKeyNear(double time, double within);
};

}  // namespace fxhost
