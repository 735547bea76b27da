#include "ObjCheck.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "LayerNames.h"
#include "Quoted.h"

namespace fx::tools {
namespace {

// The line's words, comments dropped.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

bool IsNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// A face corner: v, v/t, v//n or v/t/n, each a whole (possibly negative) number.
bool IsCorner(std::string_view text) {
    std::size_t start = 0;
    for (int part = 0; part < 3 && start <= text.size(); ++part) {
        const std::size_t slash = std::min(text.find('/', start), text.size());
        const std::string_view piece = text.substr(start, slash - start);
        int value = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        const bool ok = error == std::errc() && end == piece.data() + piece.size();
        if (!ok && !(part == 1 && piece.empty() && slash < text.size())) return false;
        if (slash == text.size()) return true;
        start = slash + 1;
    }
    return false;
}

std::string At(const std::string& path, std::size_t line) { return path + ":" + std::to_string(line) + ": "; }

std::optional<std::string> CheckMtl(const std::string& path, const std::string& from, std::size_t fromLine) {
    std::ifstream in(path);
    if (!in) return At(from, fromLine) + "material library " + Quoted(path) + " not found";
    static const std::string_view numeric[] = {"Ka", "Kd", "Ks", "Ke", "Kt", "Tf", "Ns", "Ni", "d", "Tr",
                                               "illum", "Pr", "Pm", "Ps", "Pc", "Pcr", "aniso", "anisor"};
    std::size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::vector<std::string> words = Words(line);
        if (words.size() < 2) continue;
        const std::string& key = words[0];
        if (key == "blend" && !IsOneOf(kBlendNames, words[1]))
            return At(path, number) + "blend " + Quoted(words[1]) + " is not Normal, Add or Alpha";
        if (key == "source" && !IsOneOf(kSourceNames, words[1]))
            return At(path, number) + "source " + Quoted(words[1]) + " is not Unit or Diffuse";
        if (std::find(std::begin(numeric), std::end(numeric), key) == std::end(numeric)) continue;
        if (words[1] == "spectral" || words[1] == "xyz") continue;  // colours given otherwise
        for (std::size_t i = 1; i < words.size(); ++i)
            if (!IsNumber(words[i])) return At(path, number) + key + ": " + Quoted(words[i]) + " is not a number";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckObjSources(const std::string& objPath) {
    std::ifstream in(objPath);
    if (!in) return std::nullopt;
    const std::filesystem::path folder = std::filesystem::path(objPath).parent_path();
    std::size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        const std::string& key = words[0];
        if (key == "mtllib") {
            for (std::size_t i = 1; i < words.size(); ++i)
                if (auto fault = CheckMtl((folder / words[i]).string(), objPath, number)) return fault;
        } else if (key == "v" || key == "vt" || key == "vn") {
            for (std::size_t i = 1; i < words.size(); ++i)
                if (!IsNumber(words[i])) return At(objPath, number) + key + ": " + Quoted(words[i]) + " is not a number";
        } else if (key == "f") {
            for (std::size_t i = 1; i < words.size(); ++i)
                if (!IsCorner(words[i]))
                    return At(objPath, number) + "f: " + Quoted(words[i]) + " is not a corner (v, v/t, v//n or v/t/n)";
        }
    }
    return std::nullopt;
}

}  // namespace fx::tools
