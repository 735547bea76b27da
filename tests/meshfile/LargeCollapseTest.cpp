// Million-face builds against digests of the sequences the straightforward
// (eager-cost) builder produced for the same meshes. Too slow under the
// sanitizers, so this file is built in the other configurations only.
#include <gtest/gtest.h>

#include <cstdint>

#include "meshfile/CollapseSequence.h"
#include "support/TestMeshes.h"

namespace fx::test {
namespace {

// FNV-1a over every word of the sequence: next slot, faces, records and the
// face positions of each record.
std::uint64_t Digest(const CollapseSequence& sequence) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    auto mix = [&hash](std::uint32_t word) {
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (word >> shift) & 0xFFu;
            hash *= 0x100000001b3ull;
        }
    };
    mix(sequence.nextSlot);
    mix(static_cast<std::uint32_t>(sequence.faces.size()));
    for (const Face& f : sequence.faces) {
        mix(f.a);
        mix(f.b);
        mix(f.c);
        mix(f.material);
    }
    mix(static_cast<std::uint32_t>(sequence.records.size()));
    for (const CollapseRecord& record : sequence.records) {
        mix(record.removed);
        mix(record.kept);
        mix(record.faceCount);
        for (std::uint32_t i = 0; i < record.faceCount; ++i) mix(sequence.recordFaces[record.firstFace + i]);
    }
    return hash;
}

TEST(CollapseSequenceLarge, MillionFaceMeshesKeepTheirSequence) {
    struct Case {
        TestMesh mesh;
        std::uint64_t digest;
    };
    const Case cases[] = {
        {SphereMesh(1000), 0x570c86040075127cull},
        {GridMesh(707, 707, 0.2f, 1), 0x59dfeffb613e66a2ull},
    };
    for (const Case& c : cases) {
        const std::uint64_t got = Digest(BuildCollapseSequence(c.mesh.positions, c.mesh.rings, c.mesh.faces));
        EXPECT_EQ(got, c.digest) << c.mesh.name << std::hex << ": digest 0x" << got;
    }
}

}  // namespace
}  // namespace fx::test
