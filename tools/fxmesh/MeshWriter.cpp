/*
 * Writes a MeshFile back in its text format, section by section: a header with name, transform, UV
 * set count and normals flag, then the vertex, face and material blocks. Each block is preceded by
 * its count and enclosed in braces. Floats go through ShortestText, and fixed text fields go
 * through Line, so an embedded line end cannot split a value across lines.
 */
#include "MeshWriter.h"

#include <string>

#include "common/ShortestNumber.h"

namespace fx::tools {
namespace {

using fxcommon::ShortestText;

// Three floats joined by ", ", each with the fewest digits that read back exactly.
std::string Triple(float a, float b, float c) {
    return ShortestText(a) + ", " + ShortestText(b) + ", " + ShortestText(c);
}

// A fixed text field as one line's value.
std::string Line(const char* field) {
    // Copies the field up to its terminator, which assumes the field is terminated within its
    // storage.
    std::string text(field);
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// "Name:" has no blank after the colon, and Size joins leftOfX and rightOfX with an 'x', as in
// "64x32".
void WriteMaterial(std::ostream& out, std::size_t index, const MeshFileMaterial& m) {
    out << "Material " << index << ":\n"
        << "Name:" << Line(m.name) << '\n'
        << "Size: " << m.leftOfX << 'x' << m.rightOfX << '\n'
        << "Texture: \"" << Line(m.textureFile) << "\"\n"
        << "Colors:\n"
        << "Ambient: " << Triple(m.triple1.x, m.triple1.y, m.triple1.z) << '\n'
        << "Diffuse: " << Triple(m.triple2.x, m.triple2.y, m.triple2.z) << '\n'
        << "Specular: " << Triple(m.triple3.x, m.triple3.y, m.triple3.z) << '\n'
        << "Shine: " << ShortestText(m.scalar) << '\n'
        << "Blend: \"" << Line(m.blendName) << "\"\n"
        << "Source: \"" << Line(m.sourceName) << "\"\n"
        << "Environment: " << (m.extraChannel != 0 ? "TRUE" : "FALSE") << '\n';
}

}  // namespace

void WriteMeshFile(std::ostream& out, const MeshFile& file) {
    const auto& t = file.transform.m;
    // The reader builds rows (t1, -t2, t3), (t7, -t8, t9), (t4, -t5, t6) and the
    // translation (t10, -t11, t12).
    out << "Name: " << Line(file.name) << '\n'
        << "Transform: " << ShortestText(t[0][0]) << ',' << ShortestText(-t[0][1]) << ',' << ShortestText(t[0][2])
        << ", " << ShortestText(t[2][0]) << ',' << ShortestText(-t[2][1]) << ',' << ShortestText(t[2][2]) << ", "
        << ShortestText(t[1][0]) << ',' << ShortestText(-t[1][1]) << ',' << ShortestText(t[1][2]) << ", "
        << ShortestText(t[3][0]) << ',' << ShortestText(-t[3][1]) << ',' << ShortestText(t[3][2]) << ",\n"
        << "Texture sets: " << file.uvSetCount << '\n'
        << "Normals: " << (file.hasNormals != 0 ? "TRUE" : "FALSE") << '\n'
        << "Vertices:" << file.vertices.size() << "\n{\n";
    for (std::size_t i = 0; i < file.vertices.size(); ++i) {
        const MeshFileVertex& v = file.vertices[i];
        out << "Vertex " << i << '\n'
            << "Position: " << Triple(v.position.x, v.position.z, v.position.y) << '\n';
        // Normals are written only when the file's flag is set; otherwise each vertex's stored
        // normal is not written at all.
        if (file.hasNormals != 0) out << "Normal: " << Triple(v.normal.x, v.normal.y, v.normal.z) << '\n';
        out << "Ring: " << v.ringLink << "\n{\n";
        // One "u, v" line per texture coordinate the vertex holds, written from the vertex's own
        // list rather than from uvSetCount.
        for (const TexCoord& uv : v.texCoords) out << ShortestText(uv.u) << ", " << ShortestText(uv.v) << '\n';
        out << "}\n";
    }
    out << "}\nFaces:" << file.faces.size() << "\n{\n";
    for (std::size_t i = 0; i < file.faces.size(); ++i) {
        const MeshFileFace& f = file.faces[i];
        // Stored (first, third, second): written back in file order.
        out << "Face " << i << '\n'
            << "Indices: " << f.indices[0] << ", " << f.indices[2] << ", " << f.indices[1] << '\n'
            << "Material: " << f.materialIndex << '\n';
    }
    out << "}\nMaterials: " << file.materials.size() << "\n{\n";
    // Materials are numbered from 0 in their stored order, which is the order face material
    // indices refer to.
    for (std::size_t i = 0; i < file.materials.size(); ++i) WriteMaterial(out, i, file.materials[i]);
    out << "}\n";
}

}  // namespace fx::tools
