// Notices when files change on disk, by polling their modification times and
// sizes (a few files, a few times a second: cheaper than it sounds, and it
// sees editors that replace a file as well as those that rewrite it).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace fxhost::studio {

class FileWatcher {
public:
    // Watches `path` from its present state on (a missing file is a state too).
    void Watch(const std::string& path);
    // Forgets every file.
    void Clear() { files_.clear(); }
    // True when any watched file changed since the last call (or since Watch);
    // `changed` receives the first one's path.
    bool Changed(std::string& changed);
    std::vector<std::string> Paths() const;

private:
    struct Stamp {
        bool exists = false;
        std::filesystem::file_time_type time{};
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp Read(const std::string& path);
    struct File {
        std::string path;
        Stamp stamp;
    };
    std::vector<File> files_;
};

}  // namespace fxhost::studio
