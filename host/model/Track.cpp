/*
 * Evaluates and edits animation tracks. KeyAt binary-searches the time-sorted keys for the key in
 * force, and NumberAt interpolates from that key towards the next one. Bezier segments go through
 * Hermite with OutSlopeAt and InSlopeAt; every other mode goes through Interpolate. SampleAt packs
 * the value into a TrackSample (float bits, a boolean bit or a key index), which Text then formats
 * without allocating. SetKey and RemoveKeyNear change the key list and keep it sorted by time.
 */
#include "Track.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace fxhost {

namespace {
// Every mode, so that InterpolationNamed can match a name against InterpolationName of each one; a
// mode missing here can never be read by name.
constexpr Interpolation kInterpolations[] = {Interpolation::Step, Interpolation::Linear, Interpolation::Smooth,
                                             Interpolation::Ramp, Interpolation::Bezier};

// The slope of the smooth curve through the neighbours of key `index`, value per second.
double CatmullRomSlope(const std::vector<TrackKey>& keys, std::size_t index) {
    // A single key has no neighbours to take a slope from, so it gets 0.
    if (keys.size() < 2) return 0;
    // Clamping both ends makes the first and last keys one-sided. With keys at 0, 1, 2 s holding
    // 0, 2, 6: index 0 gives (2 − 0)/(1 − 0) = 2, index 1 gives (6 − 0)/(2 − 0) = 3 and index 2
    // gives (6 − 2)/(2 − 1) = 4.
    const std::size_t before = index == 0 ? 0 : index - 1;
    const std::size_t after = index + 1 == keys.size() ? index : index + 1;
    return (keys[after].number - keys[before].number) / (keys[after].time - keys[before].time);
}
}  // namespace

std::optional<Interpolation> InterpolationNamed(std::string_view name) {
    for (const Interpolation mode : kInterpolations)
        if (name == InterpolationName(mode)) return mode;
    return std::nullopt;
}

const char* InterpolationName(Interpolation mode) {
    switch (mode) {
        case Interpolation::Step: return "step";
        case Interpolation::Linear: return "linear";
        case Interpolation::Smooth: return "smooth";
        case Interpolation::Ramp: return "ramp";
        case Interpolation::Bezier: return "bezier";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

double Interpolate(Interpolation mode, double from, double to, double u) {
    switch (mode) {
        case Interpolation::Step: return from;
        case Interpolation::Linear: break;
        // Smoothstep at u = 0.25 gives 0.0625 × 2.5 = 0.15625, and at u = 0.5 it gives 0.5.
        case Interpolation::Smooth: u = u * u * (3 - 2 * u); break;
        case Interpolation::Ramp: u = u * u; break;
        // With assertions off, a bezier mode passed here falls through to the linear formula
        // below.
        case Interpolation::Bezier: assert(false && "a bezier segment needs its slopes: use Hermite"); break;
    }
    return from + (to - from) * u;
}

double Hermite(double from, double to, double fromSlope, double toSlope, double span, double u) {
    // Hermite basis: u = 0 yields `from` and u = 1 yields `to`. The slopes are per second, so they
    // are scaled by `span` to become per unit of u.
    const double u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * from + (u3 - 2 * u2 + u) * span * fromSlope + (3 * u2 - 2 * u3) * to +
           (u3 - u2) * span * toSlope;
}

std::size_t Track::KeyAt(double time) const {
    // upper_bound finds the first key strictly after `time`, so the key before it is the last one
    // at or before `time`. For keys at 0, 1, 2 and time 1, `later` is index 2 and the result is 1.
    // For time −1, `later` is begin and the result is 0.
    const auto later = std::upper_bound(keys.begin(), keys.end(), time,
                                        [](double t, const TrackKey& k) { return t < k.time; });
    return later == keys.begin() ? 0 : static_cast<std::size_t>(later - keys.begin()) - 1;
}

double Track::NumberAt(double time) const {
    const std::size_t index = KeyAt(time);
    const TrackKey& from = keys[index];
    // Before the first key, or from the last key on, the key's own value holds. This relies on the
    // track having at least one key.
    if (index + 1 == keys.size() || time <= from.time) return from.number;
    const TrackKey& to = keys[index + 1];
    const double span = to.time - from.time, u = (time - from.time) / span;
    if (from.interpolation == Interpolation::Bezier)
        return Hermite(from.number, to.number, OutSlopeAt(index), InSlopeAt(index + 1), span, u);
    return Interpolate(from.interpolation, from.number, to.number, u);
}

double Track::OutSlopeAt(std::size_t index) const {
    return keys[index].outSlope ? *keys[index].outSlope : CatmullRomSlope(keys, index);
}

double Track::InSlopeAt(std::size_t index) const {
    return keys[index].inSlope ? *keys[index].inSlope : CatmullRomSlope(keys, index);
}

TrackSample Track::SampleAt(double time) const {
    switch (kind) {
        case TrackKind::Text: return {0, KeyAt(time)};
        // A boolean is any nonzero value; `key` stays 0 so that equal truths compare equal.
        case TrackKind::Boolean: return {NumberAt(time) != 0 ? 1u : 0u, 0};
        case TrackKind::Number: break;
    }
    // A bezier curve may overshoot its keys: it stays within the floats the protocol writes.
    const auto number = static_cast<float>(std::clamp(NumberAt(time), double(-FLT_MAX), double(FLT_MAX)));
    TrackSample sample;
    // The float's bits become the sample, so equal floats give equal samples and therefore equal
    // texts.
    std::memcpy(&sample.bits, &number, sizeof number);
    return sample;
}

std::string_view Track::Text(const TrackSample& sample, char (&buffer)[kTrackTextSize]) const {
    switch (kind) {
        case TrackKind::Text: return keys[sample.key].text;
        case TrackKind::Boolean: return sample.bits != 0 ? "true" : "false";
        case TrackKind::Number: break;
    }
    float number = 0;
    std::memcpy(&number, &sample.bits, sizeof number);
    const int length = std::snprintf(buffer, kTrackTextSize, "%f", static_cast<double>(number));
    // The length is clamped because snprintf returns a negative value on error and the would-be
    // length on truncation; the view never reaches past the buffer's written text.
    return {buffer, static_cast<std::size_t>(std::clamp(length, 0, int(kTrackTextSize) - 1))};
}

void Track::SetKey(const TrackKey& added) {
    const auto at = std::lower_bound(keys.begin(), keys.end(), added.time,
                                     [](const TrackKey& k, double t) { return k.time < t; });
    // No key at exactly this time: inserting at lower_bound keeps the times strictly increasing.
    if (at == keys.end() || at->time != added.time) {
        keys.insert(at, added);
        return;
    }
    // Same time: the value, text and line come from `added`, while the segment's shape
    // (interpolation, slopes, beat) stays that of the existing key.
    const TrackKey kept = *at;
    *at = added;
    at->interpolation = kept.interpolation;
    at->outSlope = kept.outSlope;
    at->inSlope = kept.inSlope;
    at->beat = kept.beat;
}

// A linear scan with an inclusive `within`; because the comparison is strict, of two keys equally
// near, the earlier one is removed.
bool Track::RemoveKeyNear(double time, double within) {
    auto nearest = keys.end();
    for (auto k = keys.begin(); k != keys.end(); ++k)
        if (std::fabs(k->time - time) <= within &&
            (nearest == keys.end() || std::fabs(k->time - time) < std::fabs(nearest->time - time)))
            nearest = k;
    if (nearest == keys.end()) return false;
    keys.erase(nearest);
    return true;
}

}  // namespace fxhost
