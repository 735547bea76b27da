// The GL back-end as the studio uses it: it also keeps the effects' messages
// for the overlay and the status file, and the names of the texture files the
// effects loaded (so that the studio can watch them).
#pragma once

#include <string>
#include <vector>

#include "host/gl/GlBackend.h"

namespace fxhost::studio {

// A message as the log shows it, with how many times it came.
struct ReportedMessage {
    float time = 0;      // of its first report, seconds
    std::string sender;  // instance id; empty for the host
    std::string text;    // UTF-8
    int count = 0;

    // "[  time s] id: text", as fxplay prints it.
    std::string Line() const;
};

class StudioBackend : public GlBackend {
public:
    using GlBackend::GlBackend;

    // Every different (sender, text) since construction, in order of first
    // report; at most kMaxKept, later ones are not kept.
    const std::vector<ReportedMessage>& Reported() const { return reported_; }
    // Texture files named to LoadTexture since the last call.
    std::vector<std::string> TakeTextureFiles();

    fx::TextureHandle LoadTexture(const char* fileName, int width, int height, int flags) override;

    static constexpr std::size_t kMaxKept = 200;

protected:
    void OnMessage(const std::string& text) override;

private:
    std::vector<ReportedMessage> reported_;
    std::vector<std::string> textureFiles_;
};

}  // namespace fxhost::studio
