#include "PlaneFan.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace fx {
namespace {

// Why LowerBound never exceeds Cost.
//
// Notation: u = 2^-24 (float unit roundoff), gamma_k = k u / (1 - k u); the
// fan holds m planes (n_h, d_h) as floats, taken below as exact reals; N is
// the largest |component| of any n_h and D the largest |d_h|; R and S are the
// removed and kept positions, Delta = R - S, |.|_1 the sum of |components|.
// Cost evaluates, in float, a_h = distance(R), b_h = distance(S) (stored as
// atKept), t_h = a_h - b_h, and the sum of t_h^2 in fan order. In exact
// arithmetic the offsets cancel: t_h = n_h . Delta, and
// Q = sum t_h^2 = Delta^T A Delta with A = sum n_h n_h^T.
//
// 1. A distance is three products and three additions, so
//    |fl(a_h) - a_h| <= gamma_4 (N |R|_1 + D) + 2^-147: each result is the
//    exact one times (1 + e), |e| <= u, except that a product that lands
//    below the normal range may instead be off by at most 2^-150 (additions
//    whose result is that small are exact). The same holds for b_h with S.
// 2. The subtraction rounds once: |fl(t_h) - t_h| <= (1 + u)(err_a + err_b)
//    + u |t_h| <= E := (1 + u)(err_a + err_b) + u N |Delta|_1.
// 3. Over the vector of all m terms, by the triangle inequality,
//    |fl(t)|_2 >= sqrt(Q) - sqrt(m) E.
// 4. Each square rounds to at least t^2 (1 - u) - 2^-150, and a sum of
//    non-negative floats rounds each partial sum down by at most a factor
//    (1 - u) (or not at all when it is that small), so
//    Cost >= (1 - m u) |fl(t)|_2^2 - m 2^-150.
//    Overflow only makes Cost infinite, and a NaN counts as infinite.
// 5. Q itself is evaluated in double from A summed in double (float products
//    are exact there) and Delta rounded to double: every one of the at most
//    m + 12 roundings on the way is relative 2^-53 of a term bounded by the
//    same sum of absolute values, sum_h (sum_i |n_hi Delta_i|)^2 <= m (N |Delta|_1)^2,
//    so |Q_double - Q| <= (m + 12) 2^-51 m (N |Delta|_1)^2 (twice the usual
//    gamma, for Delta's own rounding).
// So Cost >= (1 - m u) (sqrt(Q_double - Qerr) - sqrt(m) E)^2 - m 2^-150
// whenever the bracket is positive. The handful of double operations that
// compute the bound itself round by far less than 2^-30 relative, so the
// amounts subtracted are enlarged, and the others reduced, by that factor.
// Finally the double is rounded down to a float.
constexpr double kU = 0x1p-24;
constexpr double kGamma4 = 4 * kU / (1 - 4 * kU);
constexpr double kTinyProducts = 0x1p-147;
constexpr double kTinySquare = 0x1p-150;
constexpr double kSlackUp = 1 + 0x1p-30;
constexpr double kSlackDown = 1 - 0x1p-30;

double Norm1(const Point3& p) {
    return std::fabs(double{p.x}) + std::fabs(double{p.y}) + std::fabs(double{p.z});
}

float Finish(float cost) { return std::isnan(cost) ? std::numeric_limits<float>::infinity() : cost; }

}  // namespace

void PlaneFan::Assign(const Point3& kept, std::span<const Plane> planes) {
    kept_ = kept;
    planes_.resize(planes.size());
    for (std::size_t i = 0; i < planes.size(); ++i) planes_[i] = {planes[i], SignedDistance(planes[i], kept)};
    // A zero quadric proves nothing, so LowerBound gives 0.
    std::fill(quadric_, quadric_ + 6, 0.0);
    maxNormal_ = maxOffset_ = keptError_ = 0;
}

void PlaneFan::PrepareLowerBound() {
    double q[6] = {};
    double maxNormal = 0, maxOffset = 0;
    for (const FrozenPlane& frozen : planes_) {
        const Plane& n = frozen.plane;
        const double x = n.x, y = n.y, z = n.z;
        q[0] += x * x;
        q[1] += y * y;
        q[2] += z * z;
        q[3] += x * y;
        q[4] += x * z;
        q[5] += y * z;
        maxNormal = std::max({maxNormal, std::fabs(x), std::fabs(y), std::fabs(z)});
        maxOffset = std::max(maxOffset, std::fabs(double{n.d}));
    }
    std::copy(q, q + 6, quadric_);
    maxNormal_ = maxNormal;
    maxOffset_ = maxOffset;
    keptError_ = kGamma4 * (maxNormal * Norm1(kept_) + maxOffset) + kTinyProducts;
}

float PlaneFan::Cost(const Point3& removed) const {
    float cost = 0.0f;
    for (const FrozenPlane& n : planes_) {
        const float t = SignedDistance(n.plane, removed) - n.atKept;
        cost += t * t;
    }
    return Finish(cost);
}

void PlaneFan::Costs(std::span<const Point3> removed, std::span<float> costs) const {
    // Lanes of independent sums, each in fan order: the planes are read once
    // for several removed vertices.
    constexpr std::size_t kLanes = 8;
    for (std::size_t first = 0; first < removed.size(); first += kLanes) {
        const std::size_t count = std::min(kLanes, removed.size() - first);
        Point3 r[kLanes];
        float cost[kLanes];
        for (std::size_t j = 0; j < kLanes; ++j) {
            r[j] = removed[first + std::min(j, count - 1)];
            cost[j] = 0.0f;
        }
        for (const FrozenPlane& n : planes_) {
            for (std::size_t j = 0; j < kLanes; ++j) {
                const float t = SignedDistance(n.plane, r[j]) - n.atKept;
                cost[j] += t * t;
            }
        }
        for (std::size_t j = 0; j < count; ++j) costs[first + j] = Finish(cost[j]);
    }
}

float PlaneFan::LowerBound(const Point3& removed) const {
    const double m = static_cast<double>(planes_.size());
    if (m * kU >= 0.5) return 0.0f;
    const double dx = double{removed.x} - kept_.x, dy = double{removed.y} - kept_.y, dz = double{removed.z} - kept_.z;
    const double spread = maxNormal_ * (std::fabs(dx) + std::fabs(dy) + std::fabs(dz));
    const double removedError = kGamma4 * (maxNormal_ * Norm1(removed) + maxOffset_) + kTinyProducts;
    const double termError = ((1 + kU) * (removedError + keptError_) + kU * spread) * kSlackUp;
    const double* q = quadric_;
    const double quadric = q[0] * dx * dx + q[1] * dy * dy + q[2] * dz * dz +
                           2 * (q[3] * dx * dy + q[4] * dx * dz + q[5] * dy * dz);
    const double quadricError = (m + 12) * 0x1p-51 * m * spread * spread * kSlackUp;
    const double root = std::sqrt(std::max(0.0, quadric - quadricError)) * kSlackDown - std::sqrt(m) * termError;
    if (!(root > 0) || !std::isfinite(root)) return 0.0f;
    const double bound = ((1 - m * kU) * root * root - m * kTinySquare) * kSlackDown;
    if (!(bound > 0)) return 0.0f;
    if (bound >= FLT_MAX) return FLT_MAX;
    float result = static_cast<float>(bound);
    if (double{result} > bound) result = std::nextafter(result, 0.0f);
    return result;
}

}  // namespace fx
