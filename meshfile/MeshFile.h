// Reader of the text mesh file (".imh"): a name, a placement transform, the
// number of texture-coordinate sets, then the vertex, face and material
// sections, read strictly in that order. Labels before the values are never
// compared; only the punctuation that ends them matters.
//
//   Name: head
//   Transform: t1, t2, ... t12,          (twelve numbers, each ended by a comma)
//   Texture sets: 1
//   Normals: TRUE                        (exactly "TRUE", else no normal lines)
//   Vertices:3
//   {
//   Vertex 0                             (heading, any text)
//   Position: x, y, z                    (stored as (x, z, y))
//   Normal: x, y, z                      (only with normals; stored as read)
//   Ring: 0                              (this vertex or an earlier one)
//   {
//   u, v                                 (one line per texture set)
//   }
//   ...
//   }
//   Faces:1
//   {
//   Face 0
//   Indices: i, j, k                     (stored as (i, k, j))
//   Material: 0
//   }
//   Materials: 1
//   {   then twelve lines per material (see ReadMaterial), then   }
//
// Line ends may be CR LF, and the last line may lack its line end. A file is
// refused (Load false, object left empty) on end of file anywhere earlier, a
// negative count, a face index or ring link outside the vertex array, a ring
// link naming a later vertex, or more materials x vertices than
// kMaxChannelPairs; Error() then says where and why.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/Engine.h"
#include "plugin/GeometryInterface.h"

namespace fx {

// Fixed text fields hold at most 99 characters and the terminator.
inline constexpr std::size_t kMeshTextSize = 100;
// Most (u, v) pairs that materials x vertices may come to (512 MiB of pairs);
// a file asking for more is refused.
inline constexpr std::uint64_t kMaxChannelPairs = std::uint64_t{1} << 26;

struct MeshFileVertex {
    Point3 position{0, 0, 0};
    std::vector<TexCoord> texCoords;  // exactly uvSetCount pairs, set 0 first
    Point3 normal{0, 0, 0};           // (0, 0, 0) when the file has no normals
    std::int32_t ringLink = 0;        // this vertex's index, or an earlier vertex
};

struct MeshFileFace {
    std::int32_t indices[3] = {0, 0, 0};  // file order (first, third, second)
    std::int32_t materialIndex = 0;
};

struct MeshFileMaterial {
    char textureFile[kMeshTextSize] = {};
    char name[kMeshTextSize] = {};
    std::int32_t leftOfX = 0;
    std::int32_t rightOfX = 0;
    Point3 triple1{0, 0, 0};
    Point3 triple2{0, 0, 0};
    Point3 triple3{0, 0, 0};
    float scalar = 0;
    char blendName[kMeshTextSize] = {};   // "Normal", "Add" or "Alpha"
    char sourceName[kMeshTextSize] = {};  // "Unit" or "Diffuse"
    std::int32_t extraChannel = 0;        // 1: an environment layer
};

// Where and why a file was refused.
struct MeshFileError {
    std::uint32_t line = 0;  // 1-based line of the file where reading stopped
    std::string message;
};

// The kinds of value a mesh file holds, for tools that look at the text of
// each value as it is read (a linter).
enum class MeshFileValue {
    Float,            // a number read as a float
    Integer,          // a count, an index, a ring link, a pair member
    MaterialIndex,    // a face's material line
    NormalsFlag,      // "TRUE" or anything else
    EnvironmentFlag,  // "TRUE" or anything else
    TextureFile,      // quoted
    BlendName,        // quoted
    SourceName,       // quoted
};
// Receives each value as read: its kind, its text (before conversion, without
// the delimiter) and the 1-based line it starts on.
using MeshFileValueSink = std::function<void(MeshFileValue kind, std::string_view text, std::uint32_t line)>;

class MeshFile {
public:
    MeshFile();
    virtual ~MeshFile();

    // Reads the file at `path` completely. False when it cannot be opened (the
    // object is unchanged) or is refused (the object is left empty). Called once,
    // on a freshly constructed object.
    bool Load(const char* path);
    // The same on bytes already in memory, as they would be read from a file.
    bool LoadFromMemory(std::string_view bytes);
    // Loads `bytes` and hands every value to `sink` as it is read.
    bool LoadFromMemory(std::string_view bytes, const MeshFileValueSink& sink);

    // Why the last Load returned false; line 0 when the file could not be opened.
    const MeshFileError& Error() const { return error_; }

    char name[kMeshTextSize] = {};
    std::int32_t uvSetCount = 0;
    std::vector<MeshFileMaterial> materials;
    std::vector<MeshFileFace> faces;
    std::vector<MeshFileVertex> vertices;
    std::uint8_t hasNormals = 0;
    Matrix transform = kIdentityMatrix;

private:
    void Reset();

    MeshFileError error_;
};

}  // namespace fx
