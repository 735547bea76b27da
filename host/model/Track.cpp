#include "Track.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace fxhost {

namespace {
constexpr Interpolation kInterpolations[] = {Interpolation::Step, Interpolation::Linear, Interpolation::Smooth,
                                             Interpolation::Ramp};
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
    }
    return "?";
}

double Interpolate(Interpolation mode, double from, double to, double u) {
    switch (mode) {
        case Interpolation::Step: return from;
        case Interpolation::Linear: break;
        case Interpolation::Smooth: u = u * u * (3 - 2 * u); break;
        case Interpolation::Ramp: u = u * u; break;
    }
    return from + (to - from) * u;
}

std::size_t Track::KeyAt(double time) const {
    const auto later = std::upper_bound(keys.begin(), keys.end(), time,
                                        [](double t, const TrackKey& k) { return t < k.time; });
    return later == keys.begin() ? 0 : static_cast<std::size_t>(later - keys.begin()) - 1;
}

double Track::NumberAt(double time) const {
    const std::size_t index = KeyAt(time);
    const TrackKey& from = keys[index];
    if (index + 1 == keys.size() || time <= from.time) return from.number;
    const TrackKey& to = keys[index + 1];
    return Interpolate(from.interpolation, from.number, to.number, (time - from.time) / (to.time - from.time));
}

TrackSample Track::SampleAt(double time) const {
    switch (kind) {
        case TrackKind::Text: return {0, KeyAt(time)};
        case TrackKind::Boolean: return {NumberAt(time) != 0 ? 1u : 0u, 0};
        case TrackKind::Number: break;
    }
    const auto number = static_cast<float>(NumberAt(time));
    TrackSample sample;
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
    return {buffer, static_cast<std::size_t>(std::clamp(length, 0, int(kTrackTextSize) - 1))};
}

void Track::SetKey(const TrackKey& added) {
    const auto at = std::lower_bound(keys.begin(), keys.end(), added.time,
                                     [](const TrackKey& k, double t) { return k.time < t; });
    if (at == keys.end() || at->time != added.time) {
        keys.insert(at, added);
        return;
    }
    const Interpolation kept = at->interpolation;
    const std::optional<double> beat = at->beat;
    *at = added;
    at->interpolation = kept;
    at->beat = beat;
}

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
