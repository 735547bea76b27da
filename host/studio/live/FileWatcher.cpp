/*
 * Detects file changes by polling: each watched path keeps the stamp (existence, last write time,
 * size) read at Watch or at the last Changed call, and a difference in any field counts as a
 * change.
 */
#include "FileWatcher.h"

#include <algorithm>

namespace fxhost::studio {

FileWatcher::Stamp FileWatcher::Read(const std::string& path) {
    std::error_code error;
    Stamp stamp;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status)) return stamp;
    stamp.exists = true;
    stamp.time = std::filesystem::last_write_time(path, error);
    stamp.size = std::filesystem::file_size(path, error);
    return stamp;
}

void FileWatcher::Watch(const std::string& path) {
    if (std::any_of(files_.begin(), files_.end(), [&](const File& file) { return file.path == path; })) return;
    files_.push_back({path, Read(path)});
}

bool FileWatcher::Changed(std::string& changed) {
    bool any = false;
    for (File& file : files_) {
        const Stamp now = Read(file.path);
        if (now == file.stamp) continue;
        file.stamp = now;
        // Every changed stamp is refreshed, but only the first changed path in watch order is
        // reported, so later ones in the same poll are consumed silently.
        if (!any) changed = file.path;
        any = true;
    }
    return any;
}

std::vector<std::string> FileWatcher::Paths() const {
    std::vector<std::string> paths;
    for (const File& file : files_) paths.push_back(file.path);
    return paths;
}

}  // namespace fxhost::studio
