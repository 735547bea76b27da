/*
 * Steps a built mesh down and up its collapse sequence. CollapseStep moves the last two faces onto
 * removedFaces_, then redirects each recorded corner equal to record.removed to record.kept and
 * saves in rewritten_ which corners changed. SplitStep takes records in reverse order, puts the
 * two faces back and restores exactly those corners. applied_ counts the steps taken and chooses
 * the record.
 */
#include "ProgressiveMesh.h"

namespace fx {

void ProgressiveMesh::Build(const Geometry& source) {
    // Assigns through the base type, so only the Geometry lists and flags are copied.
    static_cast<Geometry&>(*this) = source;
    CollapseSequence sequence = BuildCollapseSequence(positions_, rings_, faces_);
    faces_ = std::move(sequence.faces);
    nextSlot_ = sequence.nextSlot;
    records_ = std::move(sequence.records);
    recordFaces_ = std::move(sequence.recordFaces);
    rewritten_.assign(recordFaces_.size(), 0);
    applied_ = 0;
    removedFaces_.clear();
    // Room for every face a step can take off, so steps never allocate.
    removedFaces_.reserve(2 * records_.size());
}

// Recorded faces lie below the live count by construction; the tests against
// the face count only guard against a face list resized behind the mesh's back.
void ProgressiveMesh::Collapse(const CollapseRecord& record) {
    for (std::uint32_t i = record.firstFace; i < record.firstFace + record.faceCount; ++i) {
        std::uint8_t mask = 0;
        if (recordFaces_[i] < faces_.size()) {
            Face& face = faces_[recordFaces_[i]];
            std::uint32_t* corners[3] = {&face.a, &face.b, &face.c};
            for (std::uint8_t k = 0; k < 3; ++k) {
                if (*corners[k] != record.removed) continue;
                *corners[k] = record.kept;
                mask |= std::uint8_t(1u << k);
            }
        }
        // Written even when zero, so Split of this record never reads a mask left by its previous
        // collapse.
        rewritten_[i] = mask;
    }
}

void ProgressiveMesh::Split(const CollapseRecord& record) {
    for (std::uint32_t i = record.firstFace; i < record.firstFace + record.faceCount; ++i) {
        if (recordFaces_[i] >= faces_.size()) continue;
        Face& face = faces_[recordFaces_[i]];
        std::uint32_t* corners[3] = {&face.a, &face.b, &face.c};
        for (std::uint8_t k = 0; k < 3; ++k)
            if (rewritten_[i] & (1u << k)) *corners[k] = record.removed;
    }
}

void ProgressiveMesh::CollapseStep() {
    // With fewer than two faces nothing is popped and applied_ stays unchanged.
    if (applied_ == records_.size() || faces_.size() < 2) return;
    const CollapseRecord& record = records_[applied_++];
    for (int i = 0; i < 2; ++i) {
        removedFaces_.push_back(faces_.back());
        faces_.pop_back();
    }
    Collapse(record);
    facesChanged_ = true;
}

void ProgressiveMesh::SplitStep() {
    if (applied_ == 0) return;
    const CollapseRecord& record = records_[--applied_];
    // Faces return in the reverse of the order CollapseStep took them off, which restores the
    // original tail of the list.
    for (int i = 0; i < 2; ++i) {
        faces_.push_back(removedFaces_.back());
        removedFaces_.pop_back();
    }
    Split(record);
    facesChanged_ = true;
}

}  // namespace fx
