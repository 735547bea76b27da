/*
 * Mirrors module geometry objects into GL vertex arrays and buffers, addressed by 1-based handles
 * into entries_. Register makes the buffers and the vertex layout. Refresh re-uploads vertices or
 * faces when the geometry's change flags, an owed upload or a changed choice of normals call for
 * it. Pass clears those flags on frames that are not drawn and records owed uploads instead, so
 * the next Refresh still sends them. Release frees an entry's GL objects but keeps its slot, so
 * later handles never shift; scratch vectors are reused across uploads.
 */
#include "GeometryCache.h"

#include <algorithm>
#include <cstring>

#include "host/model/Text.h"

namespace fxhost {
namespace {

// Per vertex: position 3, normal 3, kMaxChannels (u, v) pairs.
constexpr std::size_t kFloatsPerVertex = 6 + 2 * kMaxChannels;

// The three GL objects of an entry are always made and deleted together.
void DeleteBuffers(CachedGeometry& entry) {
    glDeleteVertexArrays(1, &entry.vertexArray);
    glDeleteBuffers(1, &entry.vertexBuffer);
    glDeleteBuffers(1, &entry.indexBuffer);
}

// Uploads `bytes` to the buffer bound at `target`, into the storage it has
// when that is large enough (`capacity`, in bytes, is kept up to date).
void Upload(GLenum target, std::size_t& capacity, const void* data, std::size_t bytes) {
    // Storage is reallocated only to grow. With a capacity of 1000 bytes, an upload of 400 uses
    // glBufferSubData and the capacity stays 1000; an upload of zero bytes does nothing.
    if (bytes > capacity) {
        glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_DYNAMIC_DRAW);
        capacity = bytes;
    } else if (bytes > 0) {
        glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
    }
}

}  // namespace

GeometryCache::~GeometryCache() { Clear(); }

// Released entries were reset to zero objects, so only live ones are deleted.
void GeometryCache::Clear() {
    for (auto& entry : entries_)
        if (entry.vertexArray != 0) DeleteBuffers(entry);
    entries_.clear();
}

std::size_t GeometryCache::LiveCount() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                   [](const CachedGeometry& entry) { return entry.geometry != nullptr; }));
}

std::vector<std::uint32_t> GeometryCache::LiveFaceCounts() const {
    std::vector<std::uint32_t> counts;
    for (const auto& entry : entries_)
        if (entry.geometry != nullptr) counts.push_back(entry.geometry->FaceCount());
    return counts;
}

std::uint32_t GeometryCache::Register(fx::GeometryInterface* geometry) {
    // A null geometry gets handle 0, which Live and Release treat as no entry.
    if (geometry == nullptr) return 0;
    CachedGeometry entry;
    entry.geometry = geometry;
    glGenVertexArrays(1, &entry.vertexArray);
    glGenBuffers(1, &entry.vertexBuffer);
    glGenBuffers(1, &entry.indexBuffer);
    glBindVertexArray(entry.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, entry.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.indexBuffer);
    // Each vertex takes kFloatsPerVertex floats: position at offset 0, normal at 3 floats, and UV
    // channel c at 6 + 2c floats.
    const auto stride = static_cast<GLsizei>(kFloatsPerVertex * sizeof(float));
    glEnableVertexAttribArray(0);  // position
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);  // normal
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    // Every channel attribute is enabled even when a geometry has fewer channels; the unused ones
    // read the zeros UploadVertices leaves.
    for (GLuint channel = 0; channel < kMaxChannels; ++channel) {
        glEnableVertexAttribArray(2 + channel);
        glVertexAttribPointer(2 + channel, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>((6 + 2 * channel) * sizeof(float)));
    }
    // The element buffer binding is stored in the vertex array, so it stays with the array after
    // it is unbound.
    glBindVertexArray(0);
    entries_.push_back(entry);
    // The handle is the new size, so it is 1-based: the first registration returns 1.
    return static_cast<std::uint32_t>(entries_.size());
}

void GeometryCache::Release(std::uint32_t handle) {
    // Handle 0, handles past the list and already-released slots are ignored, so releasing twice
    // does nothing.
    if (handle == 0 || handle > entries_.size()) return;
    CachedGeometry& entry = entries_[handle - 1];
    if (entry.geometry == nullptr) return;
    DeleteBuffers(entry);
    // A null geometry marks the slot dead for Live, and a zero vertexArray makes Clear skip it.
    entry = {};
}

void GeometryCache::UploadVertices(CachedGeometry& entry, bool suppliedNormals) {
    const fx::GeometryInterface& g = *entry.geometry;
    const std::uint32_t count = g.VertexCount();
    // UV channels beyond kMaxChannels are not uploaded.
    const std::uint32_t channels = std::min(g.UVChannelCount(), kMaxChannels);
    // Normals of either list are used only when there is one per vertex.
    const bool useSupplied = suppliedNormals && g.SuppliedNormalCount() == count;
    const bool haveNormals = useSupplied || g.NormalCount() == count;
    // assign zeroes the whole buffer, so missing normals and channels upload as 0.
    vertexScratch_.assign(static_cast<std::size_t>(count) * kFloatsPerVertex, 0.0f);
    if (count > 0) {
        // The address operations return elements of contiguous lists: the
        // first element's address is the whole list.
        const fx::Point3* positions = g.GetVertex(0);
        const fx::Point3* normals =
            !haveNormals ? nullptr : useSupplied ? g.GetSuppliedNormal(0) : g.GetNormal(0);
        const fx::TexCoord* uvs[kMaxChannels] = {};
        for (std::uint32_t c = 0; c < channels; ++c) uvs[c] = g.GetUV(c, 0);
        for (std::uint32_t i = 0; i < count; ++i) {
            float* out = &vertexScratch_[static_cast<std::size_t>(i) * kFloatsPerVertex];
            std::memcpy(out, &positions[i], sizeof(fx::Point3));
            if (normals != nullptr) std::memcpy(out + 3, &normals[i], sizeof(fx::Point3));
            for (std::uint32_t c = 0; c < channels; ++c)
                std::memcpy(out + 6 + 2 * c, &uvs[c][i], sizeof(fx::TexCoord));
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, entry.vertexBuffer);
    Upload(GL_ARRAY_BUFFER, entry.vertexBytes, vertexScratch_.data(), vertexScratch_.size() * sizeof(float));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    entry.vertexCount = count;
    entry.channelCount = channels;
    // The choice of normals is remembered, so that Refresh re-uploads when it changes.
    entry.suppliedNormals = suppliedNormals;
}

// Builds the index buffer as a counting sort by material, then records one draw range per material
// that is used.
void GeometryCache::UploadFaces(CachedGeometry& entry, std::string& problem) {
    const fx::GeometryInterface& g = *entry.geometry;
    const std::uint32_t faceCount = g.FaceCount();
    const std::uint32_t materialCount = g.MaterialCount();
    const fx::Face* faces = faceCount > 0 ? g.GetFace(0) : nullptr;
    // Group by material without disturbing the module's list: count, then place.
    std::vector<std::uint32_t>& perMaterial = facesPerMaterial_;
    perMaterial.assign(materialCount, 0);
    std::uint32_t refused = 0;
    // Checks indices against the vertexCount just uploaded, which is why Refresh uploads the
    // vertices first.
    const auto valid = [&](const fx::Face& f) {
        return f.a < entry.vertexCount && f.b < entry.vertexCount && f.c < entry.vertexCount &&
               f.material < materialCount;
    };
    for (std::uint32_t i = 0; i < faceCount; ++i) {
        if (valid(faces[i])) ++perMaterial[faces[i].material];
        else ++refused;
    }
    entry.ranges.clear();
    std::vector<std::uint32_t>& cursor = materialCursor_;
    cursor.assign(materialCount, 0);
    std::uint32_t first = 0;
    // Prefix sums: face counts {2, 0, 3} per material give cursors 0, 2 and 2, and ranges {0, 0,
    // 6} and {2, 6, 9}. Material 1 gets no range, and the total is 5 faces.
    for (std::uint32_t m = 0; m < materialCount; ++m) {
        cursor[m] = first;
        if (perMaterial[m] > 0) entry.ranges.push_back({m, first * 3, perMaterial[m] * 3});
        first += perMaterial[m];
    }
    indexScratch_.resize(static_cast<std::size_t>(first) * 3);
    for (std::uint32_t i = 0; i < faceCount; ++i) {
        const fx::Face& f = faces[i];
        if (!valid(f)) continue;
        std::uint32_t* out = &indexScratch_[static_cast<std::size_t>(cursor[f.material]++) * 3];
        out[0] = f.a;
        out[1] = f.b;
        out[2] = f.c;
    }
    // The vertex array is bound so that the upload goes to this entry's element buffer.
    glBindVertexArray(entry.vertexArray);
    Upload(GL_ELEMENT_ARRAY_BUFFER, entry.indexBytes, indexScratch_.data(),
           indexScratch_.size() * sizeof(std::uint32_t));
    glBindVertexArray(0);
    // Only the valid faces are counted, so refused faces are never drawn.
    entry.faceCount = first;
    if (refused > 0)
        problem = Printf("%u of %u faces name a vertex or material that does not exist; not drawn",
                         refused, faceCount);
}

// Returns null for handle 0, for handles out of range and for released slots.
CachedGeometry* GeometryCache::Live(std::uint32_t handle) {
    if (handle == 0 || handle > entries_.size()) return nullptr;
    CachedGeometry& entry = entries_[handle - 1];
    return entry.geometry != nullptr ? &entry : nullptr;
}

CachedGeometry* GeometryCache::Refresh(std::uint32_t handle, bool suppliedNormals,
                                       std::string& problem) {
    CachedGeometry* found = Live(handle);
    if (found == nullptr) return nullptr;
    CachedGeometry& entry = *found;
    fx::GeometryInterface& g = *entry.geometry;
    // Captured before the vertex upload, because a change in vertex count makes the face check
    // differ and forces the faces to be re-uploaded.
    const std::uint32_t oldCount = entry.vertexCount;
    // Before the first upload, both parts are always sent.
    if (!entry.uploaded || entry.owesVertices || g.VerticesChanged() || entry.suppliedNormals != suppliedNormals) {
        UploadVertices(entry, suppliedNormals);
        g.SetVerticesChanged(false);
        entry.owesVertices = false;
    }
    if (!entry.uploaded || entry.owesFaces || g.FacesChanged() || oldCount != entry.vertexCount) {
        UploadFaces(entry, problem);
        // Clearing never sorts; only a true flag does.
        g.SetFacesChanged(false);
        entry.owesFaces = false;
    }
    entry.uploaded = true;
    return &entry;
}

// For frames that are not drawn, nothing is uploaded. Pending changes move into the entry's owe
// flags, and the geometry's flags are cleared, so later changes are still seen.
CachedGeometry* GeometryCache::Pass(std::uint32_t handle) {
    CachedGeometry* entry = Live(handle);
    if (entry == nullptr) return nullptr;
    fx::GeometryInterface& g = *entry->geometry;
    if (g.VerticesChanged()) {
        g.SetVerticesChanged(false);
        entry->owesVertices = true;
    }
    if (g.FacesChanged()) {
        g.SetFacesChanged(false);
        entry->owesFaces = true;
    }
    return entry;
}

}  // namespace fxhost
