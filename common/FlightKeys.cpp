#include "FlightKeys.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <queue>
#include <string>
#include <utility>

#include "KeyMath.h"
#include "KeyPath.h"

namespace fx::tools {
namespace {

using keymath::Dot;
using keymath::kTimeSlack;  // a key this close to a sample's time is at the sample
using keymath::Norm;
using keymath::Quat;
using keymath::Vec3;

// The refinement stops this far inside the tolerance: keys written as text and
// read back move the made path by float rounding.
constexpr double kFitMargin = 0.999;
// A key's insertion or removal changes the velocities of the two keys on either
// side of it, and those shape the segments up to the next key out; one more for
// good measure.
constexpr std::size_t kReach = 3;
// Keys outside a stretch of path that still shape it: a key's velocity comes
// from its neighbours, an end key's from the next one in.
constexpr std::size_t kShaping = 2;
// fxcam make refuses keys that would make more frames; the grid keeps to it too.
constexpr double kMostGridTimes = 1e7;
// The keyframe parser takes no larger coordinate.
constexpr double kLargestCoordinate = 3e38;

struct Pose {
    Vec3 position;  // scene axes
    Quat rotation;  // file axes, unit
    double fov;     // radians, as the file stores it
};

constexpr double kDegreesPerRadian = 180 / 3.14159265358979323846;

Pose PoseOf(const CameraFrame& frame) {
    const auto& p = frame.position;
    const Quat q{frame.rotation[0], frame.rotation[1], frame.rotation[2], frame.rotation[3]};
    const double n = Norm(q);
    return {{p[0], -static_cast<double>(p[2]), p[1]}, {q[0] / n, q[1] / n, q[2] / n, q[3] / n}, frame.fov};
}

// Fails with the frame's index (as fxcam info numbers frames) when it cannot be a key.
void CheckFrame(const CameraFrame& frame, std::size_t index) {
    const auto refuse = [&](const std::string& why) {
        throw CameraKeyError("frame " + std::to_string(index) + ": " + why);
    };
    for (float p : frame.position)
        if (!std::isfinite(p) || std::fabs(p) > kLargestCoordinate)
            refuse("position must be finite numbers of at most 3e38");
    for (float r : frame.rotation)
        if (!std::isfinite(r)) refuse("rotation must be finite numbers");
    if (frame.rotation == Quaternion{0, 0, 0, 0}) refuse("rotation must not be zero");
    const double fov = frame.fov * kDegreesPerRadian;
    if (!(fov > 0 && fov < 180)) refuse("fov must lie between 0 and 180 degrees");
}

// `b` or -b (one rotation), whichever is on `a`'s side.
Quat Nearer(const Quat& a, Quat b) {
    if (Dot(a, b) < 0)
        for (double& c : b) c = -c;
    return b;
}

// Angle of the turn from `a` to `b` (unit quaternions), in degrees; q and -q
// are one rotation. atan2 keeps small angles exact, where acos would not.
double TurnDegrees(const Quat& a, const Quat& to) {
    const Quat b = Nearer(a, to);
    const Quat difference{a[0] - b[0], a[1] - b[1], a[2] - b[2], a[3] - b[3]};
    const Quat sum{a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]};
    return 4 * std::atan2(Norm(difference), Norm(sum)) * kDegreesPerRadian;
}

struct Errors {
    double position, angle, fov;
};

Errors Compare(const Pose& made, const Pose& flown) {
    const double dx = made.position[0] - flown.position[0], dy = made.position[1] - flown.position[1],
                 dz = made.position[2] - flown.position[2];
    return {std::sqrt(dx * dx + dy * dy + dz * dz), TurnDegrees(made.rotation, flown.rotation),
            std::fabs(made.fov - flown.fov) * kDegreesPerRadian};
}

double Ratio(const Errors& e, const FlightKeysOptions& options) {
    return std::max({e.position / options.positionTolerance, e.angle / options.angleTolerance,
                     e.fov / options.angleTolerance});
}

// From `a` (u = 0) to `b` (u = 1) along the shorter arc, and on along it past
// b; unit.
Quat ShorterSlerp(const Quat& a, const Quat& b, double u) {
    Quat q = keymath::Slerp(a, Nearer(a, b), u);
    const double n = Norm(q);
    for (double& c : q) c /= n;
    return q;
}

// From `a` (u = 0) to `b` (u = 1) as a player blends samples, and on past b.
Pose Blend(const Pose& a, const Pose& b, double u) {
    Pose pose{};
    for (std::size_t c = 0; c < 3; ++c) pose.position[c] = a.position[c] + (b.position[c] - a.position[c]) * u;
    pose.rotation = ShorterSlerp(a.rotation, b.rotation, u);
    pose.fov = std::clamp(a.fov + (b.fov - a.fov) * u, 1e-3 / kDegreesPerRadian, 179.999 / kDegreesPerRadian);
    return pose;
}

// The flight at `f` samples from its start as a player blends it. Past the
// last sample the motion of the last `baseline` samples (at least as many as
// past the end) goes on: a shaky flight is not flung off by its last shake.
Pose FlightAt(const std::vector<Pose>& samples, double f, double baseline) {
    const std::size_t last = samples.size() - 1;
    if (last == 0 || f <= 0) return samples.front();
    if (f == std::floor(f) && f <= static_cast<double>(last)) return samples[static_cast<std::size_t>(f)];
    if (f < static_cast<double>(last)) {
        const auto i = static_cast<std::size_t>(f);
        return Blend(samples[i], samples[i + 1], f - static_cast<double>(i));
    }
    const double past = f - static_cast<double>(last);
    const double from = std::max(0.0, static_cast<double>(last) - std::max(baseline, past));
    const Pose pose = Blend(FlightAt(samples, from, 0), samples[last], (f - from) / (static_cast<double>(last) - from));
    for (double p : pose.position)
        if (!(std::fabs(p) <= kLargestCoordinate)) return samples[last];
    return pose;
}

// `value` to the nearest multiple of the largest power of ten that is at most
// `step` (kept between 1e-12 and 1): keys read 1.6, not the float's 1.6000004.
double Rounded(double value, double step) {
    const double scale = std::pow(10.0, std::ceil(-std::log10(std::clamp(step, 1e-12, 1.0))));
    return std::round(value * scale) / scale;
}

// Key values are rounded by a thousandth of the tolerance at most: the keys
// pass by the flight's samples closer than anyone will see, and read well.
CameraKey KeyAt(const Pose& pose, double time, const FlightKeysOptions& options) {
    CameraKey key;
    key.time = time;
    for (std::size_t c = 0; c < 3; ++c)
        key.position[c] = static_cast<float>(Rounded(pose.position[c], options.positionTolerance / 1000));
    // Components of a unit quaternion move the turn by up to twice their change,
    // in radians; no turn is larger than 180 degrees, whatever the tolerance.
    const double component = std::min(options.angleTolerance, 180.0) / kDegreesPerRadian / 2000;
    const Quat& q = pose.rotation;
    key.rotation = {static_cast<float>(Rounded(q[0], component)), static_cast<float>(Rounded(q[1], component)),
                    static_cast<float>(Rounded(q[2], component)), static_cast<float>(Rounded(q[3], component))};
    // fxcam make turns degrees into the file's radians by pi / 180, so this
    // brings the flight's radians back.
    key.fovDegrees =
        std::clamp(Rounded(pose.fov * kDegreesPerRadian, options.angleTolerance / 1000), 1e-6, 180 - 1e-6);
    return key;
}

// The keys chosen among candidate key times, and each sample's error over its
// tolerance (Ratio) on the path they make.
class Refinement {
public:
    Refinement(std::vector<Pose> samples, std::vector<CameraKey> candidates, const FlightKeysOptions& options)
        : samples_(std::move(samples)), candidates_(std::move(candidates)), options_(options),
          ratios_(samples_.size(), 0) {
        chosen_ = {0};
        if (candidates_.size() > 1) chosen_.push_back(candidates_.size() - 1);
        for (const auto& [k, ratio] : Evaluate(chosen_, 0, chosen_.size())) ratios_[k] = ratio;
    }

    // Adds a key beside the worst sample out of tolerance until every sample
    // is within it or lies between two neighbouring candidates.
    void Refine() {
        std::priority_queue<std::pair<double, std::size_t>> worst;
        for (std::size_t k = 0; k < samples_.size(); ++k)
            if (ratios_[k] > kFitMargin) worst.push({ratios_[k], k});
        while (!worst.empty()) {
            const auto [ratio, k] = worst.top();
            worst.pop();
            if (ratio != ratios_[k]) continue;  // re-evaluated since
            const double time = SampleTime(k);
            const auto after = std::upper_bound(chosen_.begin(), chosen_.end(), time + kTimeSlack,
                                                [&](double t, std::size_t c) { return t < candidates_[c].time; });
            const auto key = static_cast<std::size_t>(after - chosen_.begin()) - 1;
            // At a key only rounding is left; between neighbouring candidates nothing can be added.
            if (after == chosen_.end() || candidates_[chosen_[key]].time >= time - kTimeSlack) continue;
            const std::size_t first = chosen_[key] + 1, end = chosen_[key + 1];
            if (first == end) continue;
            const auto nearest = std::lower_bound(
                candidates_.begin() + static_cast<std::ptrdiff_t>(first),
                candidates_.begin() + static_cast<std::ptrdiff_t>(end), time,
                [](const CameraKey& c, double t) { return c.time < t; });
            std::size_t pick = static_cast<std::size_t>(nearest - candidates_.begin());
            if (pick == end || (pick > first && time - candidates_[pick - 1].time < candidates_[pick].time - time))
                --pick;
            chosen_.insert(chosen_.begin() + static_cast<std::ptrdiff_t>(key + 1), pick);
            for (const auto& [changed, newRatio] : Evaluate(chosen_, key + 1)) {
                ratios_[changed] = newRatio;
                if (newRatio > kFitMargin) worst.push({newRatio, changed});
            }
        }
    }

    // Removes every inner key without which no sample gets out of tolerance
    // (or, where it is out already, worse).
    void Prune() {
        for (std::size_t key = 1; key + 1 < chosen_.size();) {
            std::vector<std::size_t> trial = chosen_;
            trial.erase(trial.begin() + static_cast<std::ptrdiff_t>(key));
            const std::vector<std::pair<std::size_t, double>> changed = Evaluate(trial, key);
            const bool keeps = std::all_of(changed.begin(), changed.end(), [&](const auto& sample) {
                return sample.second <= std::max(kFitMargin, ratios_[sample.first]);
            });
            if (!keeps) {
                ++key;
                continue;
            }
            chosen_ = std::move(trial);
            for (const auto& [k, ratio] : changed) ratios_[k] = ratio;
        }
    }

    CameraKeys Keys() const { return KeysOf(chosen_); }

private:
    double SampleTime(std::size_t k) const { return static_cast<double>(k) / options_.hz; }

    CameraKeys KeysOf(std::span<const std::size_t> chosen) const {
        CameraKeys keys;
        keys.rate = options_.hz;
        keys.interpolation = Interpolation::CatmullRom;
        keys.keys.reserve(chosen.size());
        for (const std::size_t c : chosen) keys.keys.push_back(candidates_[c]);
        return keys;
    }

    // The errors (Ratio) of the samples within `reach` keys of key `centre` of
    // `chosen` (from the last key to the flight's end), by sample index.
    std::vector<std::pair<std::size_t, double>> Evaluate(const std::vector<std::size_t>& chosen, std::size_t centre,
                                                         std::size_t reach = kReach) const {
        const std::size_t firstKey = centre > reach ? centre - reach : 0;
        const std::size_t lastKey = std::min(centre + reach, chosen.size() - 1);
        // Only the keys that shape the stretch: the path stays as long to make
        // however many keys there are.
        const std::size_t begin = firstKey > kShaping ? firstKey - kShaping : 0;
        const std::size_t end = std::min(lastKey + kShaping + 1, chosen.size());
        const CameraKeys keys = KeysOf(std::span(chosen).subspan(begin, end - begin));
        const KeyPath path(keys);
        const double from = candidates_[chosen[firstKey]].time * options_.hz - kTimeSlack;
        const double to = lastKey + 1 == chosen.size() ? static_cast<double>(samples_.size())
                                                       : candidates_[chosen[lastKey]].time * options_.hz + kTimeSlack;
        std::vector<std::pair<std::size_t, double>> ratios;
        for (auto k = static_cast<std::size_t>(std::max(0.0, std::ceil(from)));
             k < samples_.size() && static_cast<double>(k) <= to; ++k)
            ratios.emplace_back(k, Ratio(Compare(PoseOf(FrameOfPose(path.At(SampleTime(k)))), samples_[k]), options_));
        return ratios;
    }

    const std::vector<Pose> samples_;
    const std::vector<CameraKey> candidates_;  // by time; the first at 0, the last at or past the last sample
    const FlightKeysOptions& options_;
    std::vector<std::size_t> chosen_;  // indices of candidates_, increasing
    std::vector<double> ratios_;       // per sample
};

}  // namespace

FlightKeys FlightToKeys(std::span<const CameraFrame> flight, const FlightKeysOptions& options) {
    assert(!flight.empty() && "a flight has at least one frame");
    assert(options.hz > 0 && options.positionTolerance > 0 && options.angleTolerance > 0);
    std::vector<Pose> samples;
    samples.reserve(flight.size());
    for (std::size_t k = 0; k < flight.size(); ++k) {
        CheckFrame(flight[k], k);
        samples.push_back(PoseOf(flight[k]));
    }
    const double end = static_cast<double>(flight.size() - 1) / options.hz;  // time of the last sample

    std::vector<CameraKey> candidates;
    if (options.grid == nullptr) {
        candidates.reserve(samples.size());
        for (std::size_t k = 0; k < samples.size(); ++k)
            candidates.push_back(KeyAt(samples[k], static_cast<double>(k) / options.hz, options));
    } else {
        const BeatGrid& grid = *options.grid;
        assert(grid.bpm > 0 && grid.numerator > 0 && grid.denominator > 0);
        if (end / grid.Step() >= kMostGridTimes)
            throw CameraKeyError("a grid of " + std::to_string(grid.Step()) + " s is too fine: more than 10 million "
                                 "key times");
        auto last = static_cast<std::uint64_t>(std::floor(end / grid.Step()));
        while (grid.Time(last) < end - kTimeSlack) ++last;
        candidates.reserve(last + 1);
        for (std::uint64_t j = 0; j <= last; ++j)
            candidates.push_back(
                KeyAt(FlightAt(samples, grid.Time(j) * options.hz, grid.Step() * options.hz), grid.Time(j), options));
    }

    Refinement refinement(std::move(samples), std::move(candidates), options);
    refinement.Refine();
    refinement.Prune();
    FlightKeys result{refinement.Keys(), {}};
    result.fit = MeasureFlightKeys(flight, result.keys, options);
    return result;
}

FlightFit MeasureFlightKeys(std::span<const CameraFrame> flight, const CameraKeys& keys,
                            const FlightKeysOptions& options) {
    assert(keys.rate == options.hz && "the keys sample at the flight's rate");
    const std::vector<CameraFrame> made = SampleCameraKeys(keys);
    FlightFit fit;
    for (std::size_t k = 0; k < flight.size(); ++k) {
        const Errors e = Compare(PoseOf(made[std::min(k, made.size() - 1)]), PoseOf(flight[k]));
        fit.position = std::max(fit.position, e.position);
        fit.angle = std::max(fit.angle, e.angle);
        fit.fov = std::max(fit.fov, e.fov);
        if (const double ratio = Ratio(e, options); ratio > fit.ratio) {
            fit.ratio = ratio;
            fit.time = static_cast<double>(k) / options.hz;
        }
    }
    return fit;
}

}  // namespace fx::tools
