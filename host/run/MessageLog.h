// The effects' messages on standard error, each prefixed with the time of the
// frame and the instance that sent it. An effect that repeats the same message
// frame after frame is shown once; the repeats are counted and summed up at the
// end (Flush).
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace fxhost {

class MessageLog {
public:
    explicit MessageLog(std::FILE* out = stderr) : out_(out) {}
    ~MessageLog() { Flush(); }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    // `text` is UTF-8.
    void Report(float time, const std::string& sender, const std::string& text);
    // Prints how often each message repeated, and forgets the counts.
    void Flush();
    // Every report so far, repeats included.
    int Count() const { return count_; }

private:
    std::FILE* out_;
    std::map<std::pair<std::string, std::string>, int> repeats_;
    int count_ = 0;
};

}  // namespace fxhost
