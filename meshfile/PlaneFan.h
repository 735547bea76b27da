// The planes of the faces around one vertex, in list order, frozen at one
// moment: what the cost of collapsing another vertex into that vertex reads.
// It gives the exact float cost of such a collapse, and in constant time a
// value that is never above it (see PlaneFan.cpp for the argument).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "plugin/GeometryInterface.h"

namespace fx {

// Unit normal (x, y, z) and d = -normal . first corner; (0, 0, 0, 0) for a
// face without a plane.
struct Plane {
    float x, y, z, d;
};

// Signed distance of p from the plane, in the one summation order that every
// cost uses: ((x px + y py) + z pz) + d. Callers are compiled without fused
// multiply-adds so that every evaluation gives the same bits.
inline float SignedDistance(const Plane& n, const Point3& p) { return n.x * p.x + n.y * p.y + n.z * p.z + n.d; }

class PlaneFan {
public:
    // Freezes `planes`, in order, around the vertex at `kept`. Reuses the room
    // of an earlier fan. LowerBound gives 0 until PrepareLowerBound.
    void Assign(const Point3& kept, std::span<const Plane> planes);
    // Sums what LowerBound reads, a pass over the planes that Cost and Costs
    // do not need.
    void PrepareLowerBound();

    // Cost of collapsing a vertex at `removed` into the kept vertex: the float
    // sum from 0, in fan order, of t * t with t = distance(removed) -
    // distance(kept) for each plane; a result that is not a number counts as
    // infinite.
    float Cost(const Point3& removed) const;
    // Cost for each of `removed` into `costs` (same size), the same bits as
    // Cost, evaluated several at a time.
    void Costs(std::span<const Point3> removed, std::span<float> costs) const;
    // A non-negative value not above Cost(removed); 0 when nothing better can
    // be proved (non-finite input, or rounding that may swamp the sum).
    float LowerBound(const Point3& removed) const;

    std::size_t Size() const { return planes_.size(); }

private:
    struct FrozenPlane {
        Plane plane;
        float atKept;  // signed distance of the kept vertex
    };
    std::vector<FrozenPlane> planes_;
    Point3 kept_{};
    // Sum over the planes of n n^T in double: xx, yy, zz, xy, xz, yz.
    double quadric_[6] = {};
    double maxNormal_ = 0;   // largest |normal component|
    double maxOffset_ = 0;   // largest |d|
    double keptError_ = 0;   // bound on the rounding of every atKept
};

}  // namespace fx
