/*
 * Prints each sender and text pair once, and counts its repeats for Flush to sum up.
 */
#include "MessageLog.h"

namespace fxhost {

void MessageLog::Report(float time, const std::string& sender, const std::string& text) {
    ++count_;
    // try_emplace adds a zero count only for a new pair; for a known pair the count is raised
    // instead.
    const auto [entry, first] = repeats_.try_emplace({sender, text}, 0);
    if (!first) {
        ++entry->second;
        return;
    }
    std::fprintf(out_, "[%8.3f s] %s: %s\n", static_cast<double>(time),
                 sender.empty() ? "host" : sender.c_str(), text.c_str());
}

void MessageLog::Flush() {
    for (const auto& [key, count] : repeats_)
        if (count > 0)
            std::fprintf(out_, "%s: \"%s\" repeated %d more time%s\n",
                         key.first.empty() ? "host" : key.first.c_str(), key.second.c_str(), count,
                         count == 1 ? "" : "s");
    // After this, any message seen before prints again.
    repeats_.clear();
}

}  // namespace fxhost
