// What every program of the project does with a file it writes: picture files
// are PNG and named so, and a file appears whole or not at all. Header only,
// so that the tools and the host's libraries share it without a library.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace fxhost {

// The extension of `path` in lower case, with its dot; empty when it has none.
inline std::string LowerExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// Empty when `path` ends in .png (any case); else why it is refused. Every
// picture written is PNG, so another name would hold PNG bytes anyway.
inline std::string PngNameRefusal(const std::string& path) {
    return LowerExtension(path) == ".png" ? std::string() : "only PNG is written; name a .png file";
}

// The file of `path` while it is being written: PATH.part, in the same folder
// so that the rename that completes it never crosses file systems.
inline std::string PartialName(const std::string& path) { return path + ".part"; }

// Owns PATH.part while it is written (by this process or by a program it
// runs). Commit renames it to PATH, replacing an earlier file of that name only
// then; destroyed uncommitted (a failure, an exception), it removes PATH.part.
class PartialFile {
public:
    explicit PartialFile(std::string path) : path_(std::move(path)), partial_(PartialName(path_)) {}
    ~PartialFile() {
        std::error_code ignored;
        if (!committed_) std::filesystem::remove(partial_, ignored);
    }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    const std::string& Path() const { return path_; }
    const std::string& Partial() const { return partial_; }
    // False when the rename fails; PATH.part is then removed by the destructor.
    bool Commit() {
        std::error_code error;
        std::filesystem::rename(partial_, path_, error);
        committed_ = !error;
        return committed_;
    }

private:
    std::string path_, partial_;
    bool committed_ = false;
};

// Writes `size` bytes as the whole of `path` through PATH.part; false, with
// nothing left behind and an earlier file kept, when any step fails.
inline bool WriteWholeFile(const std::string& path, const void* data, std::size_t size) {
    PartialFile file(path);
    std::FILE* out = std::fopen(file.Partial().c_str(), "wb");
    if (out == nullptr) return false;
    const bool written = std::fwrite(data, 1, size, out) == size;
    return std::fclose(out) == 0 && written && file.Commit();
}

// An encoder's write function (stb's `void(void* context, void* data, int
// size)`) that makes `path` with WriteWholeFile: pass WholeFileTarget::Write
// and the target as its context. stb hands over the whole encoded file in one
// call; `written` tells whether that call made the file.
struct WholeFileTarget {
    const std::string& path;
    bool written = false;

    static void Write(void* context, void* data, int size) {
        auto* into = static_cast<WholeFileTarget*>(context);
        into->written = WriteWholeFile(into->path, data, static_cast<std::size_t>(size));
    }
};

}  // namespace fxhost
