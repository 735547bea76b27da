// A geometry whose level of detail goes down and up one edge collapse at a
// time. Build computes the whole greedy collapse sequence once (see
// CollapseSequence.h) and orders the faces so that the two faces that vanish
// with each collapse stand at the end of the face list, the first collapse's
// last. A step then only moves two faces between the end of the list and a
// stack and rewrites one vertex index in one recorded list of faces: no
// allocation, constant work apart from that list. Positions, rings, normals,
// texture coordinates and materials never change after Build.
//
// The steps rely on the built face order: they write the FacesChanged flag
// directly, and nothing may call SetFacesChanged(true) with two or more
// materials (it sorts the faces) or resize the face list afterwards.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "CollapseSequence.h"
#include "scene/Geometry.h"

namespace fx {

class ProgressiveMesh final : public Geometry {
public:
    // Copies `source` (lists and flags), then computes the collapse sequence and
    // reorders the faces. Any steps applied before are forgotten.
    void Build(const Geometry& source);

    // Applies the next collapse: two faces fewer. Does nothing when none is left.
    void CollapseStep();
    // Undoes the most recent collapse. Does nothing when none is applied.
    void SplitStep();

    // Faces left when every collapse is applied.
    std::uint32_t NextSlot() const { return nextSlot_; }
    // Every collapse, in the order CollapseStep applies them; the first
    // AppliedCount() are applied, the rest pending.
    std::span<const CollapseRecord> Records() const { return records_; }
    std::size_t AppliedCount() const { return applied_; }
    // Face positions rewritten by `record`.
    std::span<const std::uint32_t> RecordFaces(const CollapseRecord& record) const {
        return std::span<const std::uint32_t>(recordFaces_).subspan(record.firstFace, record.faceCount);
    }

private:
    void Collapse(const CollapseRecord& record);
    void Split(const CollapseRecord& record);

    std::uint32_t nextSlot_ = 0;
    std::vector<CollapseRecord> records_;
    std::vector<std::uint32_t> recordFaces_;
    // Per entry of recordFaces_: bit k set when the collapse rewrote corner k.
    // A face that holds both ends of a collapse (a fold the greedy order can
    // make) then splits back to exactly its old corners.
    std::vector<std::uint8_t> rewritten_;
    std::size_t applied_ = 0;
    std::vector<Face> removedFaces_;  // stack; top = taken off most recently
};

}  // namespace fx
