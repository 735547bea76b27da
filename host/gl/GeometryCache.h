// The shapes registered with the GL back-end: the module's Geometry read in
// place through its virtual operations and kept in GL buffers, uploaded again
// when the shape's change flags say so (the host then clears them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GlHeaders.h"
#include "plugin/GeometryInterface.h"

namespace fxhost {

// Texture-coordinate channels a draw can use; layers naming a higher channel
// read channel 0.
inline constexpr std::uint32_t kMaxChannels = 4;

// The faces of one material, as a range of the index buffer.
struct MaterialRange {
    std::uint32_t material;
    std::uint32_t firstIndex;
    std::uint32_t indexCount;
};

struct CachedGeometry {
    fx::GeometryInterface* geometry = nullptr;  // null: handle released
    GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    std::uint32_t vertexCount = 0;     // as uploaded
    std::uint32_t channelCount = 0;    // as uploaded, at most kMaxChannels
    bool suppliedNormals = false;      // which normals were uploaded
    bool uploaded = false;
    // Changes taken from the shape while frames were passed (its flags were
    // cleared then): the next Refresh uploads them.
    bool owesVertices = false, owesFaces = false;
    std::vector<MaterialRange> ranges;  // faces grouped by material, ascending
    std::uint32_t faceCount = 0;        // faces uploaded (bad faces left out)
    // Bytes of storage the two GL buffers have: a smaller upload reuses it.
    std::size_t vertexBytes = 0, indexBytes = 0;
};

class GeometryCache {
public:
    GeometryCache() = default;
    ~GeometryCache();
    GeometryCache(const GeometryCache&) = delete;
    GeometryCache& operator=(const GeometryCache&) = delete;

    std::uint32_t Register(fx::GeometryInterface* geometry);
    void Release(std::uint32_t handle);
    // Releases every shape without reading it (its owner may be gone);
    // handles count from 1 again.
    void Clear();
    // Face counts of the shapes not released, in registration order, as the
    // shapes report them now.
    std::vector<std::uint32_t> LiveFaceCounts() const;
    // Shapes not released (their owners are not read).
    std::size_t LiveCount() const;
    // The entry of a live handle, brought up to date with the shape: vertices
    // when VerticesChanged (or another normal set is asked for), faces when
    // FacesChanged or the vertex count moved. Null for unknown handles.
    // `problem` receives a note when faces had to be left out.
    CachedGeometry* Refresh(std::uint32_t handle, bool suppliedNormals, std::string& problem);
    // A draw of a passed frame: the shape's change flags are taken and cleared
    // as an upload would clear them, and the upload is owed to the next
    // Refresh. Null for unknown handles.
    CachedGeometry* Pass(std::uint32_t handle);

private:
    CachedGeometry* Live(std::uint32_t handle);
    void UploadVertices(CachedGeometry& entry, bool suppliedNormals);
    void UploadFaces(CachedGeometry& entry, std::string& problem);
    std::vector<CachedGeometry> entries_;  // handle h at index h - 1
    // Working arrays of the uploads, their capacity kept: a steady frame
    // that changes a shape's faces allocates nothing.
    std::vector<float> vertexScratch_;
    std::vector<std::uint32_t> indexScratch_;
    std::vector<std::uint32_t> facesPerMaterial_;
    std::vector<std::uint32_t> materialCursor_;
};

}  // namespace fxhost
