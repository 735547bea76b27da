// The greedy edge-collapse sequence behind the progressive mesh, computed over
// plain arrays. An edge's cost measures how far its removed end lies from the
// planes of the faces around its kept end (sum of squared plane distances);
// the cheapest edge is collapsed first, and among equal costs the edge queued
// last goes first. Boundary edges and vertices that share their position with
// other vertices (seams, poles) are never collapsed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "plugin/GeometryInterface.h"

namespace fx {

// One collapse: `removed` merges into `kept`. Its faces are the positions (in
// the built face order) of the faces that used `removed` at that moment, other
// than the two that vanish; they are recordFaces[firstFace .. firstFace + faceCount).
struct CollapseRecord {
    std::uint32_t removed;
    std::uint32_t kept;
    std::uint32_t firstFace;
    std::uint32_t faceCount;
};

struct CollapseSequence {
    // The source faces reordered: the faces that never vanish first (in
    // descending source index), then the vanishing faces so that the two faces
    // of collapse i stand at positions F - 2i - 2 (second face) and F - 2i - 1
    // (first face). Corners and materials are those of the source.
    std::vector<Face> faces;
    // Number of faces left when every collapse is applied.
    std::uint32_t nextSlot = 0;
    // In collapse order: records[0] is applied first. Each removes exactly two faces.
    std::vector<CollapseRecord> records;
    std::vector<std::uint32_t> recordFaces;
};

// Computes the collapse sequence of a triangle mesh. `rings[v]` is the next
// vertex in the circle of vertices sharing v's position (v itself when alone);
// it must have one entry per position. Degenerate input has defined results:
// a face with collinear corners gets the plane (0, 0, 0, 0), a cost that is not
// a number counts as infinite, a collapse that would not remove exactly two
// distinct live faces is skipped, and faces indexing missing vertices (or
// rings too short, or more than 357 913 941 faces) give no collapses at all.
// `sequenceLimit` bounds the queue's insertion stamps, which are numbered
// afresh whenever they would pass it; only tests lower it.
CollapseSequence BuildCollapseSequence(std::span<const Point3> positions,
                                       std::span<const std::uint32_t> rings,
                                       std::span<const Face> faces,
                                       std::uint32_t sequenceLimit = 0xFFFFFFFFu);

}  // namespace fx
