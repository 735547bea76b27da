/*
 * Checks and prepares the places a run writes to before anything is drawn. The two Check functions
 * look at the file system and throw through Refuse a runtime_error "WHAT PATH: cause" naming the
 * first problem found. ClearStaleFrames makes a frames folder hold one run's frames only,
 * recognising them by the names FrameFileName gives.
 */
#include "OutputPlace.h"

#include <filesystem>
#include <regex>
#include <stdexcept>
#include <vector>

#include <unistd.h>

#include "host/model/Text.h"

namespace fxhost {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Refuse(const std::string& what, const std::string& path, const std::string& cause) {
    throw std::runtime_error(what + " " + path + ": " + cause);
}

// access tests write permission for the process's real user; a missing path also counts as not
// writable.
bool Writable(const fs::path& path) { return ::access(path.c_str(), W_OK) == 0; }

}  // namespace

void CheckWritableFile(const std::string& path, const std::string& what) {
    const fs::path file(path);
    // A bare name such as "out.png" has no parent, so the current folder is checked. Errors in the
    // checks below land in `error` and read as false.
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    std::error_code error;
    if (!fs::exists(folder, error)) Refuse(what, path, "the folder " + folder.string() + " does not exist");
    if (!fs::is_directory(folder, error)) Refuse(what, path, folder.string() + " is not a folder");
    if (fs::is_directory(file, error)) Refuse(what, path, "this is a folder");
    // A file that exists must itself be writable; one still to be created needs a writable folder.
    if (fs::exists(file, error) ? !Writable(file) : !Writable(folder))
        Refuse(what, path, fs::exists(file, error) ? "the file is read-only"
                                                   : "the folder " + folder.string() + " is read-only");
}

void CheckWritableFolder(const std::string& path, const std::string& what) {
    std::error_code error;
    fs::path existing = fs::absolute(fs::path(path), error);
    // Walks up to the nearest existing ancestor: for /tmp/a/b with only /tmp present, /tmp is
    // checked. Comparing with its own parent stops the walk at the root.
    while (!existing.empty() && !fs::exists(existing, error) && existing != existing.parent_path())
        existing = existing.parent_path();
    if (!fs::is_directory(existing, error))
        Refuse(what, path, existing.string() + " is not a folder");
    if (!Writable(existing)) Refuse(what, path, "the folder " + existing.string() + " is read-only");
}

// Zero-padded to five digits: frame 7 gives frame_00007.png, frame 123456 gives frame_123456.png.
std::string FrameFileName(int index) { return Printf("frame_%05d.png", index); }

void ClearStaleFrames(const std::string& dir, int first, int end, bool force) {
    std::error_code error;
    if (!fs::is_directory(dir, error)) return;
    static const std::regex kFrameName("frame_([0-9]+)\\.png");  // any FrameFileName
    std::vector<fs::path> stale;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
        std::smatch match;
        const std::string name = entry.path().filename().string();
        if (!std::regex_match(name, match, kFrameName)) continue;
        // At most nine digits are read, so the number always fits in a long.
        const long index = std::stol(match[1].str().substr(0, 9));
        // Frames first..end-1 are kept: with first 10 and end 20, frame_00005.png and
        // frame_00020.png are stale.
        if (index < first || index >= end) stale.push_back(entry.path());
    }
    if (stale.empty()) return;
    if (!force)
        throw std::runtime_error("--frames " + dir + ": holds " + std::to_string(stale.size()) +
                                 " frame files this run does not write (" + stale.front().filename().string() +
                                 ", ...); give --force to remove them, or another folder");
    // Removal waits until the listing is done, so the folder does not change under its iterator.
    for (const fs::path& file : stale)
        if (!fs::remove(file, error)) throw std::runtime_error("--frames " + dir + ": cannot remove " + file.string());
}

}  // namespace fxhost
