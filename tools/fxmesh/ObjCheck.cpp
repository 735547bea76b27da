/*
 * Scans an OBJ file line by line, reading it and each MTL library it names through TextFiles, and
 * returns a "FILE:LINE: " message at the first problem found. Each v, vt or vn line raises a
 * per-kind count, so a relative (negative) face index is checked against what has been defined up
 * to that line. The largest positive index of each kind is kept with its line and compared with
 * the final counts after the last line. A library is checked when its mtllib line is reached,
 * looked for relative to the OBJ's folder.
 */
#include "ObjCheck.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <vector>

#include "LayerNames.h"
#include "Quoted.h"
#include "TextFile.h"

namespace fx::tools {
namespace {

// Numbers as the OBJ reader takes them: from_chars' forms and a leading '+'.
std::string_view WithoutPlus(std::string_view text) {
    // "+3" becomes "3". "+-3", "++3" and a lone "+" are kept unchanged, so they fail to scan.
    return text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+' ? text.substr(1) : text;
}

bool IsNumber(std::string_view text) {
    text = WithoutPlus(text);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole word must be consumed: "1.5x" and an empty word are not numbers.
    return error == std::errc() && end == text.data() + text.size();
}

// A face corner's indices: position, texture coordinate, normal; each may be left out.
using Corner = std::array<std::optional<long>, 3>;

// v, v/t, v//n or v/t/n, each a whole (possibly signed) number; nullopt otherwise.
std::optional<Corner> ParseCorner(std::string_view text) {
    // Worked through: "3//7" gives 3 at part 0. At part 1 the piece is empty with a slash after
    // it, so it is allowed and left absent. Part 2 gives 7. "3/" fails because its empty texture
    // part ends the text. "1/2/3/4" fails after three parts.
    Corner corner;
    std::size_t start = 0;
    for (std::size_t part = 0; part < 3; ++part) {
        const std::size_t slash = std::min(text.find('/', start), text.size());
        const std::string_view piece = WithoutPlus(text.substr(start, slash - start));
        long value = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (error == std::errc() && end == piece.data() + piece.size()) corner[part] = value;
        else if (!(part == 1 && piece.empty() && slash < text.size())) return std::nullopt;
        if (slash == text.size()) return corner;
        start = slash + 1;
    }
    return std::nullopt;
}

std::string At(const std::string& path, std::size_t line) { return path + ":" + std::to_string(line) + ": "; }

constexpr const char* kElements[3] = {"position", "texture coordinate", "normal"};

// Checks an MTL library, read through `files`.
std::optional<std::string> CheckMtl(const std::string& path, const std::string& from, std::size_t fromLine,
                                    TextFiles& files) {
    std::string error;
    // Existence is checked first, so a missing library gets its own message, pointing at the OBJ's
    // mtllib line, instead of a read error.
    if (!std::filesystem::is_regular_file(path))
        return At(from, fromLine) + "material library " + Quoted(path) + " not found";
    const std::string* text = files.Read(path, error);
    if (text == nullptr) return error;
    static const std::string_view numeric[] = {"Ka", "Kd", "Ks", "Ke", "Kt", "Tf", "Ns", "Ni", "d", "Tr",
                                               "illum", "Pr", "Pm", "Ps", "Pc", "Pcr", "aniso", "anisor"};
    std::istringstream in(*text);
    std::size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::vector<std::string> words = Words(line);
        // Lines with a key but no value, and blank lines, are passed over.
        if (words.size() < 2) continue;
        const std::string& key = words[0];
        if (key == "blend" && !IsOneOf(kBlendNames, words[1]))
            return At(path, number) + "blend " + Quoted(words[1]) + " is not Normal, Add or Alpha";
        if (key == "source" && !IsOneOf(kSourceNames, words[1]))
            return At(path, number) + "source " + Quoted(words[1]) + " is not Unit or Diffuse";
        // Keys not in the numeric list (names, texture maps and the like) are not checked further.
        if (std::find(std::begin(numeric), std::end(numeric), key) == std::end(numeric)) continue;
        if (words[1] == "spectral" || words[1] == "xyz") continue;  // colours given otherwise
        for (std::size_t i = 1; i < words.size(); ++i)
            if (!IsNumber(words[i])) return At(path, number) + key + ": " + Quoted(words[i]) + " is not a number";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckObjSources(const std::string& objPath) {
    TextFiles files;
    return CheckObjSources(objPath, files);
}

std::optional<std::string> CheckObjSources(const std::string& objPath, TextFiles& files) {
    std::string error;
    const std::string* text = files.Read(objPath, error);
    if (text == nullptr) {
        // An OBJ that exists but cannot be read returns the read error, such as an encoding fault.
        // A missing OBJ returns nullopt, leaving that report to the import.
        if (std::filesystem::is_regular_file(objPath)) return error;
        return std::nullopt;
    }
    const std::filesystem::path folder = std::filesystem::path(objPath).parent_path();
    long counts[3] = {0, 0, 0};  // elements defined so far
    struct Farthest {
        long index = 0;
        std::size_t line = 0;
    } farthest[3];  // the largest index of each kind, for the check at the end
    std::istringstream in(*text);
    std::size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        const std::string& key = words[0];
        if (key == "mtllib") {
            for (std::size_t i = 1; i < words.size(); ++i)
                if (auto fault = CheckMtl((folder / words[i]).string(), objPath, number, files)) return fault;
        } else if (key == "v" || key == "vt" || key == "vn") {
            for (std::size_t i = 1; i < words.size(); ++i)
                if (!IsNumber(words[i]))
                    return At(objPath, number) + key + ": " + Quoted(words[i]) + " is not a number";
            ++counts[key == "v" ? 0 : key == "vt" ? 1 : 2];
        } else if (key == "usemtl" && words.size() > 2) {
            std::string name = words[1];
            for (std::size_t i = 2; i < words.size(); ++i) name += " " + words[i];
            return At(objPath, number) + "usemtl: the material name " + Quoted(name) +
                   " has spaces, and the OBJ reader takes its first word only; rename the material without spaces";
        } else if (key == "f") {
            for (std::size_t i = 1; i < words.size(); ++i) {
                const std::optional<Corner> corner = ParseCorner(words[i]);
                if (!corner)
                    return At(objPath, number) + "f: " + Quoted(words[i]) + " is not a corner (v, v/t, v//n or v/t/n)";
                for (std::size_t part = 0; part < 3; ++part) {
                    if (!(*corner)[part]) continue;
                    const long index = *(*corner)[part];
                    if (index == 0)
                        return At(objPath, number) + "f: " + Quoted(words[i]) +
                               ": index 0; OBJ indices count from 1 (or back from -1)";
                    // A negative index -k counts k elements back from the last one defined so far.
                    // With 3 positions, -3 names the first position and -4 is refused.
                    if (index < -counts[part])
                        return At(objPath, number) + "f: " + Quoted(words[i]) + ": " + std::to_string(index) +
                               " reaches back past the first " + kElements[part] + " (" +
                               std::to_string(counts[part]) + " so far)";
                    // Only positive indices are kept here; negative ones are fully checked above,
                    // since they cannot exceed the count.
                    if (index > farthest[part].index) farthest[part] = {index, number};
                }
            }
        }
    }
    // Forward references are allowed until the end of the file. A face naming position 7 in a file
    // of 5 positions is reported at the line of that face.
    for (std::size_t part = 0; part < 3; ++part)
        if (farthest[part].index > counts[part])
            return At(objPath, farthest[part].line) + "f: there is no " + kElements[part] + " " +
                   std::to_string(farthest[part].index) + "; the file has " + std::to_string(counts[part]);
    return std::nullopt;
}

}  // namespace fx::tools
