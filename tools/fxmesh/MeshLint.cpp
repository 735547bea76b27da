/*
 * Lints a mesh file by loading it with MeshFile::LoadFromMemory and a sink that the reader calls
 * with each value's kind, raw text and line. The sink checks numbers, flags, texture names and
 * layer names as they pass, and it records the line of each face's material index. After a
 * successful load, each face's material index is checked against the material count, and the
 * warning goes on the line recorded for that face. The warnings are then stably sorted by line, so
 * warnings on the same line keep the order in which they were found.
 */
#include "MeshLint.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "LayerNames.h"
#include "Quoted.h"

namespace fx::tools {
namespace {

// The value between its quotes, as the reader takes it (first and last
// character dropped); empty when it has fewer than two characters.
std::string_view Unquoted(std::string_view text) { return text.size() >= 2 ? text.substr(1, text.size() - 2) : ""; }

// Strips blanks, tabs and line ends from both ends: "  1.5 \r" gives "1.5", and a text made only
// of white space gives an empty view.
std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// How a number reads: the reader skips leading white space (and a '+') and
// takes the longest prefix that forms a number.
void LintNumber(std::string_view text, bool integer, std::uint32_t line, std::vector<LintWarning>& out) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    while (first != last && (*first == ' ' || *first == '\t' || *first == '\r' || *first == '\n')) ++first;
    // A '+' is skipped only when something other than a second sign follows it. "+5" is scanned as
    // "5", while "+-5" and a lone "+" keep the '+', which from_chars rejects.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+') ++first;
    const std::string_view shown = Trimmed(text);
    const char* end = nullptr;
    bool finite = true;
    if (integer) {
        std::int64_t value = 0;
        const auto result = std::from_chars(first, last, value);
        // invalid_argument means no digits at all, which is reported as "not a number".
        // result_out_of_range still yields an end pointer, so that case falls to the range warning
        // below.
        end = result.ec == std::errc::invalid_argument ? nullptr : result.ptr;
        // The value is scanned as 64-bit and then bounded to 32 bits. "3000000000" scans fine but
        // exceeds INT32_MAX, so it is reported as out of range.
        finite = result.ec == std::errc() && value >= INT32_MIN && value <= INT32_MAX;
    } else {
        double value = 0;
        const auto result = std::from_chars(first, last, value);
        end = result.ec == std::errc::invalid_argument ? nullptr : result.ptr;
        // The bound is the largest finite float. "1e39" scans as a finite double but is beyond it,
        // so it is reported.
        finite = result.ec == std::errc() && std::isfinite(value) && std::fabs(value) <= 3.4028234663852886e38;
    }
    if (end == nullptr) {
        out.push_back({line, Quoted(shown) + " is not a number (read as 0)"});
        return;
    }
    if (!finite) {
        out.push_back({line, Quoted(shown) + (integer ? " is out of range of a 32-bit integer"
                                                    : " is not a finite 32-bit number")});
        return;
    }
    // Text after the number, other than blanks, tabs and carriage returns, means the reader
    // stopped early. For example, "12abc" is reported as read as "12".
    const std::string_view rest(end, static_cast<std::size_t>(last - end));
    if (rest.find_first_not_of(" \t\r") != std::string_view::npos)
        out.push_back({line, Quoted(shown) + " is read as " + Quoted(std::string_view(first, static_cast<std::size_t>(end - first))) +
                                 ", the rest ignored"});
}

void LintName(std::string_view text, std::string_view what, std::string_view known, bool ok, std::uint32_t line,
              std::vector<LintWarning>& out) {
    if (!ok)
        out.push_back({line, std::string(what) + " " + Quoted(text) + " is not " + std::string(known) +
                                 " (the previous material's is kept)"});
}

}  // namespace

std::vector<LintWarning> LintMeshFile(std::string_view bytes, MeshFile& file, bool& loaded) {
    std::vector<LintWarning> warnings;
    // Indexed by face number after the load, which relies on the reader reporting one
    // MaterialIndex value per face, in face order.
    std::vector<std::uint32_t> faceMaterialLines;  // of each face, in order
    const auto sink = [&](MeshFileValue kind, std::string_view text, std::uint32_t line) {
        switch (kind) {
            case MeshFileValue::Float: LintNumber(text, false, line, warnings); break;
            case MeshFileValue::Integer: LintNumber(text, true, line, warnings); break;
            case MeshFileValue::MaterialIndex:
                LintNumber(text, true, line, warnings);
                faceMaterialLines.push_back(line);
                break;
            case MeshFileValue::NormalsFlag:
            case MeshFileValue::EnvironmentFlag:
                if (text != "TRUE" && text != "FALSE")
                    warnings.push_back({line, std::string(kind == MeshFileValue::NormalsFlag ? "Normals" : "environment flag") +
                                                  " " + Quoted(text) + " is neither TRUE nor FALSE (read as FALSE)"});
                break;
            case MeshFileValue::TextureFile: {
                // Fewer than two characters: the host loads "Default.tga"; an
                // empty name between quotes: an empty texture, no file.
                const std::string_view name = text.size() >= 2 ? Unquoted(text) : std::string_view("Default.tga");
                std::error_code error;
                if (!name.empty() && !std::filesystem::is_regular_file(std::filesystem::path(name), error))
                    warnings.push_back({line, "texture " + Quoted(name) + " does not exist relative to the working directory"});
                break;
            }
            case MeshFileValue::BlendName:
                // Unquoted drops the first and last characters, and the names are compared
                // exactly, case included, so "add" is warned about.
                LintName(Unquoted(text), "blend", "Normal, Add or Alpha", IsOneOf(kBlendNames, Unquoted(text)), line, warnings);
                break;
            case MeshFileValue::SourceName:
                LintName(Unquoted(text), "source", "Unit or Diffuse", IsOneOf(kSourceNames, Unquoted(text)), line, warnings);
                break;
        }
    };
    loaded = file.LoadFromMemory(bytes, sink);
    // When the reader refuses the file, the warnings gathered so far are dropped; the caller
    // learns why through `loaded` and file.Error().
    if (!loaded) return {};
    for (std::size_t f = 0; f < file.faces.size(); ++f)
        if (const std::int32_t index = file.faces[f].materialIndex;
            index < 0 || static_cast<std::size_t>(index) >= file.materials.size())
            warnings.push_back({faceMaterialLines[f], "material " + std::to_string(index) + " is past the " +
                                          std::to_string(file.materials.size()) + " materials"});
    // The face-material warnings are appended after all sink warnings, so this sort puts them back
    // into line order.
    std::stable_sort(warnings.begin(), warnings.end(),
                     [](const LintWarning& a, const LintWarning& b) { return a.line < b.line; });
    return warnings;
}

}  // namespace fx::tools
