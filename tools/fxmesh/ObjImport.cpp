/*
 * Imports an OBJ and its MTL libraries into MeshFile records through tinyobjloader. The OBJ text
 * and each library are read through TextFiles, libraries are parsed by MtlFiles, and the loader's
 * messages are rewritten into file:line form by LoaderMessages. After loading, materials are
 * converted, and a plain default is added when there are none. Each distinct (position, texture
 * coordinate, normal) corner becomes one vertex, and vertices sharing a position link to the first
 * one made for it. Indices are range-checked before any is used, and an import that yields no
 * faces fails with a description of what the file held.
 */
#include "ObjImport.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string_view>
#include <tuple>

#include <tiny_obj_loader.h>

#include "Quoted.h"
#include "TextFile.h"

namespace fx::tools {
namespace {

// Copies at most kMeshTextSize - 1 bytes and always writes the terminator, so a longer text loses
// its tail rather than overflowing the field.
void CopyText(char (&field)[kMeshTextSize], const std::string& text) {
    const std::size_t n = std::min(text.size(), kMeshTextSize - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// The loader keeps MTL keys it does not know, such as `blend` and `source`, in unknown_parameter.
// When the key is absent, the fallback is used.
std::string Parameter(const tinyobj::material_t& m, const char* key, const char* fallback) {
    const auto it = m.unknown_parameter.find(key);
    return it != m.unknown_parameter.end() ? it->second : fallback;
}

// A texture named in the MTL (relative to `folder`) as the host, running in
// `base`, finds it; '/' between folders.
std::string HostPath(const std::filesystem::path& folder, const std::string& texture, const std::filesystem::path& base) {
    // An empty texture name stays empty, so the material gets no texture file.
    if (texture.empty()) return texture;
    // MTLs made on Windows separate folders with '\\' ("map_Kd .\\skin.jpg").
    std::string name = texture;
    std::replace(name.begin(), name.end(), '\\', '/');
    const std::filesystem::path file = std::filesystem::absolute(folder / name).lexically_normal();
    // lexically_relative gives an empty path when no relative path exists, for example across
    // roots, and the absolute path is used then. With folder "models", texture "skin.png" and base
    // ".", the result is "models/skin.png".
    const std::filesystem::path relative = file.lexically_relative(std::filesystem::absolute(base).lexically_normal());
    return (relative.empty() ? file : relative).generic_string();
}

MeshFileMaterial ConvertMaterial(const tinyobj::material_t& m, const std::filesystem::path& folder,
                                 const std::filesystem::path& base) {
    MeshFileMaterial out;
    // A reflection map makes the material an environment one: its texture is the reflection map,
    // the defaults become Add and Unit, and extraChannel is 1. Otherwise the diffuse map is used,
    // with Normal and Diffuse.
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

// The loader's messages ('\n'-separated) as "FILE:LINE: [warning: ]reason",
// or "FILE: ..." where no line is known. Its messages that name no line are
// placed by the lines of `source` (the file's text) that cause them, in order:
// each unknown material at its usemtl, each face of fewer than 3 corners at its
// f line. Repeats of a message without a line are counted, not repeated.
class LoaderMessages {
public:
    // `source` is held as a view, so the caller's text must outlive this object, since Next splits
    // it on first use.
    LoaderMessages(std::string path, std::string_view source, bool warnings)
        : path_(std::move(path)), source_(source), kind_(warnings ? "warning: " : "") {}

    void Add(const std::string& text) {
        std::istringstream lines(text);
        for (std::string message; std::getline(lines, message);) {
            // A few messages end in "\n.", leaving a '.' before the next one.
            message.erase(0, message.find_first_not_of(". \t"));
            while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back()))) message.pop_back();
            // Each non-empty line of the loader's text is handled as a separate message.
            if (!message.empty()) AddOne(message);
        }
    }
    // A message that repeated three times gets " (3 times)" appended; the stored messages are left
    // unchanged.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines = out_;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (repeats_[i] > 1) lines[i] += " (" + std::to_string(repeats_[i]) + " times)";
        return lines;
    }

private:
    void AddOne(const std::string& message) {
        // A missing material message is matched whole, with optional quotes around the name; the
        // other two patterns are searched within the message.
        static const std::regex kMissingMaterial("material \\[ '?(.*?)'? \\] not found in \\.mtl");
        static const std::regex kFailedParse("^Failed parse `(\\w+)' line");
        static const std::regex kLine("\\(?line:? ([0-9]{1,9})( in \\.mtl)?\\.?\\)?\\.?");
        std::smatch match;
        if (std::regex_match(message, match, kMissingMaterial)) {
            const std::string name = match[1].str();
            const auto naming = [&](const std::vector<std::string>& words) {
                return words.size() > 1 && words[1] == name;
            };
            // Next resumes after the last usemtl found for a missing material. The N such messages
            // are therefore placed, in order, on the first N usemtl lines naming that material,
            // and any beyond them get no line.
            Put(Next("usemtl", naming),
                "usemtl " + Quoted(name) + ": no material library defines it; its faces take the first material");
        } else if (message == "Degenerated face found") {
            // Words includes the `f` keyword, so fewer than 4 words means fewer than 3 corners.
            Put(Next("f", [](const std::vector<std::string>& words) { return words.size() < 4; }),
                "f: fewer than 3 corners; the face is left out");
        } else if (std::regex_search(message, match, kFailedParse)) {
            const std::string keyword = match[1].str();
            std::smatch line;
            Put(std::regex_search(message, line, kLine) ? std::stoul(line[1].str()) : 0,
                keyword + ": an index that is 0 or cannot be read");
        } else if (std::regex_search(message, match, kLine)) {
            std::string reason = match.prefix().str() + match.suffix().str();
            while (!reason.empty() && (reason.back() == ' ' || reason.back() == '.')) reason.pop_back();
            Put(std::stoul(match[1].str()), reason);
        } else {
            Put(0, message);
        }
    }
    // The next line, after the last one found for `keyword`, whose words pass `wanted`; 0 when none.
    template <typename Wanted>
    std::size_t Next(const std::string& keyword, Wanted wanted) {
        // The source is split on first use only. `start <= size` also keeps the empty line after a
        // final '\n', and lines_[i] is line i + 1.
        if (lines_.empty()) {
            std::size_t start = 0;
            while (start <= source_.size()) {
                const std::size_t end = std::min(source_.find('\n', start), source_.size());
                lines_.push_back(source_.substr(start, end - start));
                start = end + 1;
            }
        }
        // Each keyword has its own resume point. Returning ++from gives both the 1-based line
        // number and the place where the next search for that keyword starts.
        std::size_t& from = searched_[keyword];
        for (; from < lines_.size(); ++from) {
            const std::vector<std::string> words = Words(lines_[from]);
            if (!words.empty() && words[0] == keyword && wanted(words)) return ++from;
        }
        return 0;
    }
    void Put(std::size_t line, const std::string& reason) {
        // Built piece by piece: GCC 12 warns falsely on the one expression.
        std::string text = path_;
        if (line > 0) text.append(":").append(std::to_string(line));
        text.append(": ").append(kind_).append(reason);
        // Only messages without a line are counted as repeats: searching for
        // every message would make a file of N faulty faces cost N^2.
        if (line == 0) {
            // The search for a repeat is linear over all stored messages, which is why only
            // messages without a line are searched.
            const auto same = std::find(out_.begin(), out_.end(), text);
            if (same != out_.end()) {
                ++repeats_[static_cast<std::size_t>(same - out_.begin())];
                return;
            }
        }
        out_.push_back(text);
        repeats_.push_back(1);
    }

    std::string path_;
    std::string_view source_;
    std::string kind_;
    std::vector<std::string_view> lines_;
    std::map<std::string, std::size_t> searched_;
    std::vector<std::string> out_;
    std::vector<int> repeats_;
};

// Reads the material libraries beside the OBJ as the loader's own reader does,
// but as text files (through `files`), and with their messages placed in them.
class MtlFiles : public tinyobj::MaterialReader {
public:
    MtlFiles(std::filesystem::path folder, TextFiles& files) : folder_(std::move(folder)), files_(files) {}
    // The loader calls this once per mtllib name. The library is read relative to the OBJ's
    // folder, and its messages are stored with the library's own path and lines.
    bool operator()(const std::string& name, std::vector<tinyobj::material_t>* materials,
                    std::map<std::string, int>* names, std::string*, std::string*) override {
        const std::string path = (folder_ / name).string();
        const std::string* text = files_.Read(path, error_);
        // A failed read leaves the reason in error_ and returns false; ImportObj checks Error()
        // after the load and fails the import.
        if (text == nullptr) return false;
        std::istringstream in(*text);
        std::string warnings, errors;
        tinyobj::LoadMtl(names, materials, &in, &warnings, &errors);
        LoaderMessages messages(path, *text, true);
        messages.Add(warnings);
        messages.Add(errors);
        for (std::string& line : messages.Lines()) warnings_.push_back(std::move(line));
        return true;
    }
    const std::vector<std::string>& Warnings() const { return warnings_; }
    // "PATH: reason" of the last library that could not be read; empty when none.
    const std::string& Error() const { return error_; }

private:
    std::filesystem::path folder_;
    TextFiles& files_;
    std::vector<std::string> warnings_;
    std::string error_;
};

// Why a file without faces gives no mesh: what it holds instead.
std::string WhyNoFaces(const tinyobj::attrib_t& attrib, const std::vector<tinyobj::shape_t>& shapes) {
    std::size_t lines = 0, points = 0;
    for (const tinyobj::shape_t& shape : shapes) {
        lines += shape.lines.num_line_vertices.size();
        points += shape.points.indices.size();
    }
    std::string held;
    const auto add = [&](std::size_t count, const char* one, const char* many) {
        if (count > 0) held += (held.empty() ? "" : ", ") + std::to_string(count) + " " + (count == 1 ? one : many);
    };
    add(attrib.vertices.size() / 3, "position", "positions");
    add(lines, "line (l)", "lines (l)");
    add(points, "point (p)", "points (p)");
    if (held.empty()) return "no faces: the file holds nothing that the OBJ reader reads";
    return "no faces to make a mesh of: the file holds " + held + " but no face (f) of 3 corners or more";
}

}  // namespace

bool ImportObj(const std::string& objPath, MeshFile& out, std::string& error, const std::string& textureBase,
               std::vector<std::string>* warnings) {
    TextFiles files;
    return ImportObj(objPath, files, out, error, textureBase, warnings);
}

bool ImportObj(const std::string& objPath, TextFiles& files, MeshFile& out, std::string& error,
               const std::string& textureBase, std::vector<std::string>* warnings) {
    const std::string* objText = files.Read(objPath, error);
    if (objText == nullptr) return false;
    const std::string& text = *objText;
    const std::filesystem::path folder = std::filesystem::path(objPath).parent_path();
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string loaderWarnings, loaderErrors;
    std::istringstream in(text);
    MtlFiles mtlFiles(folder, files);
    // Triangulation splits polygons into triangles, so every shape's indices come in threes; the
    // loop over faces below relies on that.
    const bool loaded = tinyobj::LoadObj(&attrib, &shapes, &materials, &loaderWarnings, &loaderErrors, &in, &mtlFiles,
                                         /*triangulate=*/true, /*default_vcols_fallback=*/false);
    // A library that could not be read fails the import, even when the loader reported success.
    if (!mtlFiles.Error().empty()) {
        error = mtlFiles.Error();
        return false;
    }
    // The warnings list is replaced rather than appended to. Library warnings come first, then the
    // OBJ's own.
    if (warnings != nullptr) {
        *warnings = mtlFiles.Warnings();
        LoaderMessages messages(objPath, text, true);
        messages.Add(loaderWarnings);
        for (std::string& line : messages.Lines()) warnings->push_back(std::move(line));
    }
    // Failure is either a false return or any error text. The messages are joined by newlines,
    // with a generic message when the loader gave none.
    if (!loaded || !loaderErrors.empty()) {
        LoaderMessages messages(objPath, text, false);
        messages.Add(loaderErrors);
        error.clear();
        for (const std::string& line : messages.Lines()) error += (error.empty() ? "" : "\n") + line;
        if (error.empty()) error = objPath + ": cannot read";
        return false;
    }

    // Materials are converted in the loader's order, so the loader's material ids index
    // out.materials directly.
    for (const tinyobj::material_t& m : materials) out.materials.push_back(ConvertMaterial(m, folder, textureBase));
    // Faces name a material; without one the host would leave them all out.
    if (out.materials.empty()) {
        tinyobj::material_t plain{};
        plain.name = "default";
        std::fill(std::begin(plain.ambient), std::end(plain.ambient), 1.0f);
        std::fill(std::begin(plain.diffuse), std::end(plain.diffuse), 1.0f);
        out.materials.push_back(ConvertMaterial(plain, folder, textureBase));
    }
    // With texture coordinates, there is one UV set per non-environment material, and at least
    // one. For example, 3 materials with one environment map give 2 sets. Without texture
    // coordinates there are 0.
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
    // Returns the existing vertex for a repeated corner triple, so a corner shared by faces with
    // the same attributes becomes a single vertex.
    auto vertexFor = [&](const tinyobj::index_t& index) {
        const auto key = std::make_tuple(index.vertex_index, index.texcoord_index, index.normal_index);
        const auto found = corners.find(key);
        if (found != corners.end()) return found->second;
        const auto id = static_cast<std::int32_t>(out.vertices.size());
        MeshFileVertex v;
        const float* p = &attrib.vertices[3 * static_cast<std::size_t>(index.vertex_index)];
        v.position = {p[0], p[1], p[2]};
        // A normal is copied only when the file has normals and this corner names one; otherwise
        // the vertex keeps its default normal.
        if (out.hasNormals != 0 && index.normal_index >= 0) {
            const float* n = &attrib.normals[3 * static_cast<std::size_t>(index.normal_index)];
            v.normal = {n[0], n[1], n[2]};
        }
        TexCoord uv{0, 0};
        if (index.texcoord_index >= 0) {
            const float* t = &attrib.texcoords[2 * static_cast<std::size_t>(index.texcoord_index)];
            uv = {t[0], t[1]};
        }
        // Every UV set gets the same coordinate; a corner without one gets (0, 0).
        v.texCoords.assign(static_cast<std::size_t>(out.uvSetCount), uv);
        // emplace does not overwrite an existing entry. The first vertex made for a position links
        // to itself, and every later vertex for that position links to that first one.
        v.ringLink = ringStart.emplace(index.vertex_index, id).first->second;
        out.vertices.push_back(std::move(v));
        corners.emplace(key, id);
        return id;
    };

    // Out-of-range references are refused before anything is read through them.
    auto inRange = [](int index, std::size_t values, std::size_t width) {
        return index < 0 || static_cast<std::size_t>(index) < values / width;
    };
    // Every index of every shape is checked before vertexFor reads any attribute array through
    // them.
    for (const tinyobj::shape_t& shape : shapes)
        for (const tinyobj::index_t& index : shape.mesh.indices)
            if (index.vertex_index < 0 || !inRange(index.vertex_index, attrib.vertices.size(), 3) ||
                !inRange(index.texcoord_index, attrib.texcoords.size(), 2) ||
                !inRange(index.normal_index, attrib.normals.size(), 3)) {
                error = objPath + ": a face refers to a missing position, coordinate or normal";
                return false;
            }

    for (const tinyobj::shape_t& shape : shapes) {
        const auto& indices = shape.mesh.indices;
        // Only complete triples are taken: 8 indices give faces 0 and 1, and the last two indices
        // are left out.
        for (std::size_t f = 0; f * 3 + 2 < indices.size(); ++f) {
            MeshFileFace face;
            // The records hold the OBJ's corners and coordinates as they are; the
            // writer undoes the reader's exchanges.
            face.indices[0] = vertexFor(indices[f * 3]);
            face.indices[1] = vertexFor(indices[f * 3 + 1]);
            face.indices[2] = vertexFor(indices[f * 3 + 2]);
            // A missing id, or one of -1 for no material, becomes 0, the first material, which
            // always exists after the default above.
            face.materialIndex =
                f < shape.mesh.material_ids.size() ? std::max(shape.mesh.material_ids[f], 0) : 0;
            out.faces.push_back(face);
        }
    }
    // A file of only white space is reported as empty; any other file without faces is described
    // by WhyNoFaces.
    if (out.faces.empty()) {
        error = objPath + ": " + (text.find_first_not_of(" \t\r\n") == std::string::npos ? "the file is empty"
                                                                                     : WhyNoFaces(attrib, shapes));
        return false;
    }
    return true;
}

}  // namespace fx::tools
