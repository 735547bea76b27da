// A plain, quadratic transcription of the collapse-sequence algorithm: linear
// edge search, a sorted linked list as the queue, output and records grown at
// their front. The fast builder must reproduce it exactly.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "plugin/GeometryInterface.h"

namespace fx::test {

struct ReferenceRecord {
    std::uint32_t removed;
    std::uint32_t kept;
    std::vector<std::uint32_t> faces;
};

struct ReferenceResult {
    std::vector<Face> faces;
    std::uint32_t nextSlot = 0;
    std::vector<ReferenceRecord> pending;  // the last one is applied first
};

ReferenceResult ReferenceBuild(std::span<const Point3> positions, std::span<const std::uint32_t> rings,
                               std::span<const Face> faces);

}  // namespace fx::test
