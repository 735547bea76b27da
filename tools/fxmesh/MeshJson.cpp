/*
 * Turns a loaded MeshFile and a built Mesh into Json trees that use the header's 32-bit float
 * number type. MeshFileJson copies the reader's records field by field in file order. MeshJson
 * reads the built geometry only through its count and accessor methods, giving one array per kind
 * of data. The helpers in the anonymous namespace convert points, matrices and the layer enums.
 */
#include "MeshJson.h"

namespace fx::tools {
namespace {

Json Point(const Point3& p) { return Json::array({p.x, p.y, p.z}); }

// Flattens the matrix into one array, row after row, so a consumer must know the row width to
// rebuild it.
Json MatrixJson(const Matrix& m) {
    Json values = Json::array();
    for (const auto& row : m.m)
        for (float v : row) values.push_back(v);
    return values;
}

// The switch handles the three enumerators; a value outside them falls through to "?".
const char* BlendName(BlendMode blend) {
    switch (blend) {
        case BlendMode::Normal: return "Normal";
        case BlendMode::Add: return "Add";
        case BlendMode::Alpha: return "Alpha";
    }
    return "?";
}

const char* SourceName(ColorSource source) {
    return source == ColorSource::Unit ? "Unit" : source == ColorSource::Diffuse ? "Diffuse" : "?";
}

// Every point of a host-read list, by count and address operation.
template <typename Count, typename Get>
Json Points(Count count, Get get) {
    Json list = Json::array();
    for (std::uint32_t i = 0; i < count; ++i) list.push_back(Point(*get(i)));
    return list;
}

}  // namespace

Json MeshFileJson(const MeshFile& file) {
    Json vertices = Json::array();
    for (const MeshFileVertex& v : file.vertices) {
        Json texCoords = Json::array();
        for (const TexCoord& uv : v.texCoords) texCoords.push_back(Json::array({uv.u, uv.v}));
        vertices.push_back({{"position", Point(v.position)},
                            {"normal", Point(v.normal)},
                            {"ringLink", v.ringLink},
                            {"texCoords", texCoords}});
    }
    Json faces = Json::array();
    for (const MeshFileFace& f : file.faces)
        faces.push_back({{"indices", Json::array({f.indices[0], f.indices[1], f.indices[2]})},
                         {"materialIndex", f.materialIndex}});
    Json materials = Json::array();
    for (const MeshFileMaterial& m : file.materials)
        materials.push_back({{"textureFile", m.textureFile},
                             {"name", m.name},
                             {"leftOfX", m.leftOfX},
                             {"rightOfX", m.rightOfX},
                             {"triple1", Point(m.triple1)},
                             {"triple2", Point(m.triple2)},
                             {"triple3", Point(m.triple3)},
                             {"scalar", m.scalar},
                             {"blendName", m.blendName},
                             {"sourceName", m.sourceName},
                             {"extraChannel", m.extraChannel}});
    return {{"name", file.name},
            {"uvSetCount", file.uvSetCount},
            {"hasNormals", file.hasNormals != 0},
            {"transform", MatrixJson(file.transform)},
            {"vertices", vertices},
            {"faces", faces},
            {"materials", materials}};
}

Json MeshJson(const Mesh& mesh) {
    const Geometry& g = mesh.GetGeometry();
    Json rings = Json::array();
    // One ring successor per vertex, in vertex order, so rings[i] is the vertex that follows
    // vertex i in its ring.
    for (std::uint32_t i = 0; i < g.VertexCount(); ++i) rings.push_back(g.RingNext(i));
    Json channels = Json::array();
    // One array per UV channel, each holding a [u, v] pair for every vertex. Two channels over 100
    // vertices therefore give 2 arrays of 100 pairs.
    for (std::uint32_t c = 0; c < g.UVChannelCount(); ++c) {
        Json channel = Json::array();
        for (std::uint32_t i = 0; i < g.VertexCount(); ++i)
            channel.push_back(Json::array({g.GetUV(c, i)->u, g.GetUV(c, i)->v}));
        channels.push_back(channel);
    }
    Json faces = Json::array();
    for (std::uint32_t i = 0; i < g.FaceCount(); ++i) {
        const Face& f = *g.GetFace(i);
        faces.push_back(Json::array({f.a, f.b, f.c, f.material}));
    }
    // Only the first material is shown; when the geometry has none, `material` is JSON null.
    Json material = nullptr;
    if (g.MaterialCount() > 0) {
        const Material& m = *g.GetMaterial(0);
        Json layers = Json::array();
        for (const MaterialLayer& l : m.layers)
            layers.push_back({{"blend", BlendName(l.blend)},
                              {"source", SourceName(l.source)},
                              {"texture", l.texture},
                              {"channel", l.channel}});
        material = {{"name", m.name}, {"layers", layers}};
    }
    return {{"positions", Points(g.VertexCount(), [&](std::uint32_t i) { return g.GetVertex(i); })},
            {"rings", rings},
            {"suppliedNormals",
             Points(g.SuppliedNormalCount(), [&](std::uint32_t i) { return g.GetSuppliedNormal(i); })},
            {"normals", Points(g.NormalCount(), [&](std::uint32_t i) { return g.GetNormal(i); })},
            {"uvChannels", channels},
            {"faces", faces},
            {"material", material},
            {"environmentChannels", mesh.EnvironmentChannels()},
            {"hasSuppliedNormals", mesh.SuppliedNormals()},
            {"matrix", MatrixJson(mesh.Placement())}};
}

}  // namespace fx::tools
