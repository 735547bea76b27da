#include "MeshFile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace fx {
namespace {

// Thrown inside Load only, after the reason has been recorded.
struct Refused {};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Leading white space, then an optional '+' (a '-' is the parser's own).
const char* NumberStart(const char* first, const char* last) {
    while (first != last && IsSpace(*first)) ++first;
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+')
        ++first;
    return first;
}

// Decimal integer: the longest prefix that forms one, 0 when none; values beyond
// 32 bits saturate.
std::int32_t ParseInt(std::string_view text) {
    const char* first = NumberStart(text.data(), text.data() + text.size());
    std::int32_t value = 0;
    const std::errc error = std::from_chars(first, text.data() + text.size(), value).ec;
    if (error == std::errc::result_out_of_range)
        return *first == '-' ? std::numeric_limits<std::int32_t>::min()
                             : std::numeric_limits<std::int32_t>::max();
    return error == std::errc() ? value : 0;
}

// Decimal floating-point number, correctly rounded to 32 bits: the longest
// prefix that forms one, 0 when none. `text` is terminated.
float ParseFloat(std::string_view text) {
    const char* first = NumberStart(text.data(), text.data() + text.size());
    float value = 0;
    const std::errc error = std::from_chars(first, text.data() + text.size(), value).ec;
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a float: infinity or the nearest tiny value.
        const double wide = std::strtod(first, nullptr);
        if (wide > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
        if (wide < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
        return static_cast<float>(wide);
    }
    return error == std::errc() ? value : 0.0f;
}

// Copies `text` into a fixed field (it always fits: values are cut to 99).
void CopyText(char (&field)[kMeshTextSize], std::string_view text) {
    const std::size_t n = std::min(text.size(), kMeshTextSize - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// The value between its first and last character (the quotes), or `fallback`
// when it has fewer than two characters.
void CopyUnquoted(char (&field)[kMeshTextSize], std::string_view text, std::string_view fallback) {
    CopyText(field, text.size() >= 2 ? text.substr(1, text.size() - 2) : fallback);
}

// The primitives over the file's bytes. The file is read byte by byte in
// meaning: each primitive consumes up to and including its delimiter; a carriage
// return directly before a line feed is dropped, as a text-mode read does. The
// end of the file stands for a line feed (an editor may drop the last one);
// every other delimiter missing there refuses the file.
class Reader {
public:
    Reader(std::string_view bytes, MeshFileError& error, const MeshFileValueSink* sink)
        : bytes_(bytes), error_(error), sink_(sink) {}

    // Hands the value read last to the sink, if there is one, and returns it.
    std::string_view Note(MeshFileValue kind, std::string_view text) {
        if (sink_ != nullptr) {
            // Values come in file order: count line ends from the previous one.
            lineCount_ += static_cast<std::uint32_t>(
                std::count(bytes_.begin() + static_cast<std::ptrdiff_t>(lineCursor_),
                           bytes_.begin() + static_cast<std::ptrdiff_t>(valueStart_), '\n'));
            lineCursor_ = valueStart_;
            (*sink_)(kind, text, lineCount_ + 1);
        }
        return text;
    }
    float Float(std::string_view text) { return ParseFloat(Note(MeshFileValue::Float, text)); }
    std::int32_t Int(std::string_view text, MeshFileValue kind = MeshFileValue::Integer) {
        return ParseInt(Note(kind, text));
    }

    // Consumes bytes up to and including `delimiter` (at least one byte; none at
    // the end of the file, which stands for a line feed).
    void SkipTo(char delimiter, const char* what) { pos_ = Find(delimiter, what) + 1; }

    // Consumes bytes up to and including `delimiter` and returns the bytes before
    // it, cut to 99 characters (the rest up to the delimiter is skipped). The view
    // is terminated and valid until the next call.
    std::string_view ReadUntil(char delimiter, const char* what) {
        const std::size_t hit = Find(delimiter, what);
        valueStart_ = pos_;
        std::size_t length = 0;
        for (std::size_t i = pos_; i < hit && length < kMeshTextSize - 1; ++i) {
            const char c = bytes_[i];
            if (c == '\r' && i + 1 < bytes_.size() && bytes_[i + 1] == '\n') continue;
            buffer_[length++] = c;
        }
        buffer_[length] = '\0';
        pos_ = hit + 1;
        return {buffer_, length};
    }

    // The terms of the format, each one call of the primitives above.
    void Label(const char* what) { SkipTo(':', what); }
    void Blank(const char* what) { SkipTo(' ', what); }
    std::string_view ToLineEnd(const char* what) { return ReadUntil('\n', what); }
    std::string_view ToComma(const char* what) { return ReadUntil(',', what); }
    void OpeningLine(const char* what) {
        SkipTo('{', what);
        SkipTo('\n', what);
    }
    void ClosingLine(const char* what) {
        SkipTo('}', what);
        SkipTo('\n', what);
    }
    void HeadingLine(const char* what) { SkipTo('\n', what); }
    Point3 Triple(const char* what) {
        const float a = Float(ToComma(what));
        const float b = Float(ToComma(what));
        const float c = Float(ToLineEnd(what));
        return {a, b, c};
    }

    // A count: refused when negative.
    std::int32_t Count(std::string_view text, const char* what) {
        const std::int32_t n = Int(text);
        if (n < 0) Refuse(std::string(what) + " is negative (" + std::to_string(n) + ")");
        return n;
    }

    // An upper bound for reserving room for `count` records of at least
    // `minimumBytes` each: a huge count in a short file reserves nothing huge.
    std::size_t Plausible(std::int32_t count, std::size_t minimumBytes) const {
        const std::size_t left = pos_ < bytes_.size() ? bytes_.size() - pos_ : 0;
        return std::min(static_cast<std::size_t>(count), left / minimumBytes + 1);
    }

    // Refuses the file for the value read last.
    [[noreturn]] void Refuse(std::string message) { RefuseAt(valueStart_, std::move(message)); }

private:
    [[noreturn]] void RefuseAt(std::size_t pos, std::string message) {
        error_.line = LineOf(pos);
        error_.message = std::move(message);
        throw Refused{};
    }

    // Where the next `delimiter` lies; for a line feed that the file lacks at its
    // end, the end itself (once: a later search starts past it and finds nothing).
    std::size_t Find(char delimiter, const char* what) {
        const void* hit = pos_ < bytes_.size()
                              ? std::memchr(bytes_.data() + pos_, delimiter, bytes_.size() - pos_)
                              : nullptr;
        if (hit == nullptr && delimiter == '\n' && pos_ <= bytes_.size()) return bytes_.size();
        if (hit == nullptr) {
            const std::string shown = delimiter == '\n' ? "line end" : std::string("'") + delimiter + "'";
 RefuseAt(pos_, "end of file before the " + shown + " of " + what);
        }
        return static_cast<std::size_t>(static_cast<const char*>(hit) - bytes_.data());
    }

    std::uint32_t LineOf(std::size_t pos) const {
        const auto end = bytes_.begin() + static_cast<std::ptrdiff_t>(std::min(pos, bytes_.size()));
        return static_cast<std::uint32_t>(std::count(bytes_.begin(), end, '\n')) + 1;
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
    std::size_t valueStart_ = 0;  // where the value read last begins
    char buffer_[kMeshTextSize] = {};
    MeshFileError& error_;
    const MeshFileValueSink* sink_;
    std::size_t lineCursor_ = 0;  // line ends before it: lineCount_
    std::uint32_t lineCount_ = 0;
};

// The placement as the file gives it: the second number of every triple is
// negated, the second and third axes are exchanged, and the translation is
// added through the engine.
Matrix ReadTransform(Reader& in) {
    in.Label("the transform");
    float t[12];
    for (float& value : t) value = in.Float(in.ToComma("a transform number"));
    Matrix m{{{t[0], -t[1], t[2]}, {t[6], -t[7], t[8]}, {t[3], -t[4], t[5]}, {0, 0, 0}}};
    VorlamMatrixTranslate(&m, t[9], -t[10], t[11]);
    return m;
}

MeshFileVertex ReadVertex(Reader& in, std::int32_t index, bool normals, std::int32_t uvSets) {
    MeshFileVertex vertex;
    in.HeadingLine("a vertex heading");
    in.Label("a vertex position");
    const Point3 p = in.Triple("a vertex position");
    vertex.position = {p.x, p.z, p.y};
    if (normals) {
        in.Label("a vertex normal");
        vertex.normal = in.Triple("a vertex normal");
    }
    in.Label("a ring link");
    vertex.ringLink = in.Int(in.ToLineEnd("a ring link"));
    // A later vertex would leave an open ring, one outside the array a dangling one.
    if (vertex.ringLink < 0 || vertex.ringLink > index)
        in.Refuse("ring link " + std::to_string(vertex.ringLink) + " of vertex " +
                  std::to_string(index) + " is not this vertex or an earlier one");
    in.OpeningLine("a vertex's texture coordinates");
    vertex.texCoords.reserve(in.Plausible(uvSets, 4));
    for (std::int32_t s = 0; s < uvSets; ++s) {
        const float u = in.Float(in.ToComma("a texture coordinate u"));
        const float v = in.Float(in.ToLineEnd("a texture coordinate v"));
        vertex.texCoords.push_back({u, v});
    }
    in.ClosingLine("a vertex's texture coordinates");
    return vertex;
}

MeshFileFace ReadFace(Reader& in, std::size_t vertexCount) {
    MeshFileFace face;
    in.HeadingLine("a face heading");
    in.Label("face indices");
    const std::int32_t i = in.Int(in.ToComma("face indices"));
    const std::int32_t j = in.Int(in.ToComma("face indices"));
    const std::int32_t k = in.Int(in.ToLineEnd("face indices"));
    face.indices[0] = i;
    face.indices[1] = k;
    face.indices[2] = j;
    for (std::int32_t index : {i, j, k})
        if (index < 0 || static_cast<std::size_t>(index) >= vertexCount)
            in.Refuse("face index " + std::to_string(index) + " is outside the " +
                      std::to_string(vertexCount) + " vertices");
    in.Label("a face material");
    face.materialIndex = in.Int(in.ToLineEnd("a face material"), MeshFileValue::MaterialIndex);
    return face;
}

// Twelve lines: heading, name, "A x B", texture, second heading, three triples,
// scalar, blend, source, environment flag.
MeshFileMaterial ReadMaterial(Reader& in) {
    MeshFileMaterial m;
    in.Label("a material heading");
    in.HeadingLine("a material heading");
    in.Label("a material name");
    CopyText(m.name, in.ToLineEnd("a material name"));
    in.Label("a material's pair");
    m.leftOfX = in.Int(in.ReadUntil('x', "a material's pair"));
    m.rightOfX = in.Int(in.ToLineEnd("a material's pair"));
    in.Label("a material texture");
    in.Blank("a material texture");
    CopyUnquoted(m.textureFile, in.Note(MeshFileValue::TextureFile, in.ToLineEnd("a material texture")),
                 "Default.tga");
    in.Label("a material's second heading");
    in.HeadingLine("a material's second heading");
    Point3* triples[] = {&m.triple1, &m.triple2, &m.triple3};
    for (Point3* triple : triples) {
        in.Label("a material triple");
        *triple = in.Triple("a material triple");
    }
    in.Label("a material scalar");
    m.scalar = in.Float(in.ToLineEnd("a material scalar"));
    in.Label("a blend name");
    in.Blank("a blend name");
    CopyUnquoted(m.blendName, in.Note(MeshFileValue::BlendName, in.ToLineEnd("a blend name")), "");
    in.Label("a colour source name");
    in.Blank("a colour source name");
    CopyUnquoted(m.sourceName, in.Note(MeshFileValue::SourceName, in.ToLineEnd("a colour source name")), "");
    in.Label("an environment flag");
    in.Blank("an environment flag");
    m.extraChannel = in.Note(MeshFileValue::EnvironmentFlag, in.ToLineEnd("an environment flag")) == "TRUE" ? 1 : 0;
    return m;
}

}  // namespace

MeshFile::MeshFile() = default;
MeshFile::~MeshFile() = default;

void MeshFile::Reset() {
    std::memset(name, 0, sizeof name);
    uvSetCount = 0;
    materials.clear();
    faces.clear();
    vertices.clear();
    hasNormals = 0;
    transform = kIdentityMatrix;
}

bool MeshFile::Load(const char* path) {
    std::FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr) {
        error_ = {0, std::string("cannot open ") + (path != nullptr ? path : "(null)")};
        return false;
    }
    // Whole file in large reads, into room for its size where that is known; the
    // line-end translation happens in the reader.
    std::string bytes;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size > 0) bytes.reserve(static_cast<std::size_t>(size));
        std::rewind(file);
    }
    char chunk[1 << 16];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    std::fclose(file);
    return LoadFromMemory(bytes);
}

bool MeshFile::LoadFromMemory(std::string_view bytes) { return LoadFromMemory(bytes, MeshFileValueSink{}); }

bool MeshFile::LoadFromMemory(std::string_view bytes, const MeshFileValueSink& sink) {
    error_ = {};
    Reader in(bytes, error_, sink ? &sink : nullptr);
    try {
        in.Label("the name");
        in.Blank("the name");
        CopyText(name, in.ToLineEnd("the name"));
        transform = ReadTransform(in);
        in.Label("the texture set count");
        in.Blank("the texture set count");
        uvSetCount = in.Count(in.ToLineEnd("the texture set count"), "the texture set count");

        in.Label("the normals flag");
        in.Blank("the normals flag");
        hasNormals = in.Note(MeshFileValue::NormalsFlag, in.ToLineEnd("the normals flag")) == "TRUE" ? 1 : 0;
        in.Label("the vertex count");
        const std::int32_t vertexCount = in.Count(in.ToLineEnd("the vertex count"), "the vertex count");
        in.OpeningLine("the vertex section");
        vertices.reserve(in.Plausible(vertexCount, 16));
        for (std::int32_t v = 0; v < vertexCount; ++v)
            vertices.push_back(ReadVertex(in, v, hasNormals != 0, uvSetCount));
        in.ClosingLine("the vertex section");

        in.Label("the face count");
        const std::int32_t faceCount = in.Count(in.ToLineEnd("the face count"), "the face count");
        in.OpeningLine("the face section");
        faces.reserve(in.Plausible(faceCount, 16));
        for (std::int32_t f = 0; f < faceCount; ++f) faces.push_back(ReadFace(in, vertices.size()));
        in.ClosingLine("the face section");

        in.Label("the material count");
        in.Blank("the material count");
        const std::int32_t materialCount =
            in.Count(in.ToLineEnd("the material count"), "the material count");
        // The mesh build gives every material a texture-coordinate channel with
        // a pair per vertex: a short file must not ask for gigabytes that way.
        if (static_cast<std::uint64_t>(materialCount) * vertices.size() > kMaxChannelPairs)
            in.Refuse(std::to_string(materialCount) + " materials of " +
                      std::to_string(vertices.size()) +
                      " vertices need more texture coordinates than a mesh may hold (" +
                      std::to_string(kMaxChannelPairs) + ")");
        in.OpeningLine("the material section");
        materials.reserve(in.Plausible(materialCount, 64));
        for (std::int32_t m = 0; m < materialCount; ++m) materials.push_back(ReadMaterial(in));
        in.ClosingLine("the material section");
    } catch (const Refused&) {
        Reset();
        return false;
    }
    return true;
}

}  // namespace fx
