/*
 * Checks that a whole file is UTF-8 or ASCII text, reads files whole and caches them, and splits
 * OBJ or MTL lines into words. ReadTextFile reads the raw bytes, asks TextEncodingFault whether
 * they are text, and only then strips a UTF-8 byte-order mark. TextFiles::Read wraps ReadTextFile
 * so each path is read once and its result, text or error, is returned again on every later ask.
 */
#include "TextFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fx::tools {
namespace {

bool StartsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string TextEncodingFault(std::string_view bytes) {
    using namespace std::string_view_literals;
    const char* const kSave = "; save it as UTF-8 or ASCII";
    // UTF-32's little-endian mark begins with UTF-16's.
    if (StartsWith(bytes, "\xFF\xFE\0\0"sv) || StartsWith(bytes, "\0\0\xFE\xFF"sv))
        return std::string("is UTF-32") + kSave;
    if (StartsWith(bytes, "\xFF\xFE"sv) || StartsWith(bytes, "\xFE\xFF"sv)) return std::string("is UTF-16") + kSave;
    // Without a mark: ASCII characters in UTF-16 have a NUL in every other
    // byte, all at even or all at odd places.
    const std::string_view head = bytes.substr(0, 4096);
    std::size_t nuls[2] = {0, 0};
    for (std::size_t i = 0; i < head.size(); ++i) nuls[i % 2] += head[i] == '\0' ? 1 : 0;
    // No NUL in the first 4096 bytes or anywhere after them means text; a NUL only past that head
    // falls through to the NUL-bytes message, since the UTF-16 test below then sees no NULs.
    if (nuls[0] + nuls[1] == 0 && bytes.find('\0') == std::string_view::npos) return {};
    const std::size_t pairs = head.size() / 2;
    // Example: 4096 bytes of UTF-16LE ASCII give 2048 pairs with nuls = {0, 2048}; 2048 * 4 >=
    // 2048 * 3 and 0 * 8 < 2048, so it is UTF-16. At least three quarters of one side must be NUL
    // and under an eighth of the other.
    if (pairs > 0 && std::max(nuls[0], nuls[1]) * 4 >= pairs * 3 && std::min(nuls[0], nuls[1]) * 8 < pairs)
        return std::string("is UTF-16") + kSave;
    return "holds NUL bytes: it is not a text file";
}

bool ReadTextFile(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open";
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = path + ": cannot read";
        return false;
    }
    if (const std::string fault = TextEncodingFault(text); !fault.empty()) {
        error = path + ": " + fault;
        return false;
    }
    if (StartsWith(text, "\xEF\xBB\xBF")) text.erase(0, 3);
    return true;
}

const std::string* TextFiles::Read(const std::string& path, std::string& error) {
    // try_emplace default-constructs a Result only for a path not seen before, so `added` tells
    // whether this is the first ask.
    auto [it, added] = files_.try_emplace(path);
    Result& file = it->second;
    // A failed read is stored as well, so asking again returns the same error without touching the
    // file.
    if (added) file.read = ReadTextFile(path, file.text, file.error);
    if (file.read) return &file.text;
    error = file.error;
    return nullptr;
}

std::vector<std::string> Words(std::string_view line) {
    // When the line has no '#', find gives npos and substr keeps the whole line.
    std::istringstream in(std::string(line.substr(0, line.find('#'))));
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

}  // namespace fx::tools
