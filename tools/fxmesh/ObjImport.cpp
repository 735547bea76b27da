#include "ObjImport.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <tuple>

#include <tiny_obj_loader.h>

namespace fx::tools {
namespace {

void CopyText(char (&field)[kMeshTextSize], const std::string& text) {
    const std::size_t n = std::min(text.size(), kMeshTextSize - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

std::string Parameter(const tinyobj::material_t& m, const char* key, const char* fallback) {
    const auto it = m.unknown_parameter.find(key);
    return it != m.unknown_parameter.end() ? it->second : fallback;
}

// A texture named in the MTL (relative to `folder`) as the host, running in
// `base`, finds it; '/' between folders.
std::string HostPath(const std::filesystem::path& folder, const std::string& texture, const std::filesystem::path& base) {
    if (texture.empty()) return texture;
    const std::filesystem::path file = std::filesystem::absolute(folder / texture).lexically_normal();
    const std::filesystem::path relative = file.lexically_relative(std::filesystem::absolute(base).lexically_normal());
    return (relative.empty() ? file : relative).generic_string();
}

MeshFileMaterial ConvertMaterial(const tinyobj::material_t& m, const std::filesystem::path& folder,
                                 const std::filesystem::path& base) {
    MeshFileMaterial out;
    const bool environment = !m.reflection_texname.empty();
    CopyText(out.name, m.name);
    CopyText(out.textureFile, HostPath(folder, environment ? m.reflection_texname : m.diffuse_texname, base));
    out.triple1 = {m.ambient[0], m.ambient[1], m.ambient[2]};
    out.triple2 = {m.diffuse[0], m.diffuse[1], m.diffuse[2]};
    out.triple3 = {m.specular[0], m.specular[1], m.specular[2]};
    out.scalar = m.shininess;
    CopyText(out.blendName, Parameter(m, "blend", environment ? "Add" : "Normal"));
    CopyText(out.sourceName, Parameter(m, "source", environment ? "Unit" : "Diffuse"));
    out.extraChannel = environment ? 1 : 0;
    return out;
}

}  // namespace

bool ImportObj(const std::string& objPath, MeshFile& out, std::string& error, const std::string& textureBase) {
    tinyobj::ObjReaderConfig config;
    config.triangulate = true;
    config.vertex_color = false;
    tinyobj::ObjReader reader;
    if (!reader.ParseFromFile(objPath, config)) {
        error = reader.Error().empty() ? "cannot read " + objPath : reader.Error();
        return false;
    }
    const tinyobj::attrib_t& attrib = reader.GetAttrib();

    const std::filesystem::path folder = std::filesystem::path(objPath).parent_path();
    for (const tinyobj::material_t& m : reader.GetMaterials())
        out.materials.push_back(ConvertMaterial(m, folder, textureBase));
    const auto plain = static_cast<std::int32_t>(
        std::count_if(out.materials.begin(), out.materials.end(),
                      [](const MeshFileMaterial& m) { return m.extraChannel == 0; }));
    const bool hasTexCoords = !attrib.texcoords.empty();
    out.uvSetCount = hasTexCoords ? std::max(plain, 1) : 0;
    out.hasNormals = attrib.normals.empty() ? 0 : 1;
    CopyText(out.name, std::filesystem::path(objPath).stem().string());

    // (position, texture coordinate, normal) -> mesh file vertex; position -> the
    // first vertex made for it, the one its ring starts from.
    std::map<std::tuple<int, int, int>, std::int32_t> corners;
    std::map<int, std::int32_t> ringStart;
    auto vertexFor = [&](const tinyobj::index_t& index) {
        const auto key = std::make_tuple(index.vertex_index, index.texcoord_index, index.normal_index);
        const auto found = corners.find(key);
        if (found != corners.end()) return found->second;
        const auto id = static_cast<std::int32_t>(out.vertices.size());
        MeshFileVertex v;
        const float* p = &attrib.vertices[3 * static_cast<std::size_t>(index.vertex_index)];
        v.position = {p[0], p[1], p[2]};
        if (out.hasNormals != 0 && index.normal_index >= 0) {
            const float* n = &attrib.normals[3 * static_cast<std::size_t>(index.normal_index)];
            v.normal = {n[0], n[1], n[2]};
        }
        TexCoord uv{0, 0};
        if (index.texcoord_index >= 0) {
            const float* t = &attrib.texcoords[2 * static_cast<std::size_t>(index.texcoord_index)];
            uv = {t[0], t[1]};
        }
        v.texCoords.assign(static_cast<std::size_t>(out.uvSetCount), uv);
        v.ringLink = ringStart.emplace(index.vertex_index, id).first->second;
        out.vertices.push_back(std::move(v));
        corners.emplace(key, id);
        return id;
    };

    // Out-of-range references are refused before anything is read through them.
    auto inRange = [](int index, std::size_t values, std::size_t width) {
        return index < 0 || static_cast<std::size_t>(index) < values / width;
    };
    for (const tinyobj::shape_t& shape : reader.GetShapes())
        for (const tinyobj::index_t& index : shape.mesh.indices)
            if (index.vertex_index < 0 || !inRange(index.vertex_index, attrib.vertices.size(), 3) ||
                !inRange(index.texcoord_index, attrib.texcoords.size(), 2) ||
                !inRange(index.normal_index, attrib.normals.size(), 3)) {
                error = objPath + ": a face refers to a missing position, coordinate or normal";
                return false;
            }

    for (const tinyobj::shape_t& shape : reader.GetShapes()) {
        const auto& indices = shape.mesh.indices;
        for (std::size_t f = 0; f * 3 + 2 < indices.size(); ++f) {
            MeshFileFace face;
            // The records hold the OBJ's corners and coordinates as they are; the
            // writer undoes the reader's exchanges.
            face.indices[0] = vertexFor(indices[f * 3]);
            face.indices[1] = vertexFor(indices[f * 3 + 1]);
            face.indices[2] = vertexFor(indices[f * 3 + 2]);
            face.materialIndex =
                f < shape.mesh.material_ids.size() ? std::max(shape.mesh.material_ids[f], 0) : 0;
            out.faces.push_back(face);
        }
    }
    if (out.faces.empty()) {
        error = objPath + ": no faces";
        return false;
    }
    return true;
}

}  // namespace fx::tools
