/*
 * Keeps a record of every message the effects send: one entry per distinct sender and text, with a
 * repeat count, up to kMaxKept entries. It also collects each named texture file, converted to
 * UTF-8, and hands these names out in batches that are emptied on each take.
 */
#include "StudioBackend.h"

#include <algorithm>

#include "host/model/Text.h"

namespace fxhost::studio {

std::string ReportedMessage::Line() const {
    // %8.3f pads the time to eight characters, so 1.5 s prints as "[   1.500 s]"; an empty sender
    // prints as "host".
    std::string line = Printf("[%8.3f s] %s: %s", static_cast<double>(time), sender.empty() ? "host" : sender.c_str(),
                              text.c_str());
    if (count > 1) line += Printf(" (%d times)", count);
    return line;
}

void StudioBackend::OnMessage(const std::string& text) {
    // The base class handles the message first; what follows only adds bookkeeping.
    GlBackend::OnMessage(text);
    // This is a linear search over at most kMaxKept entries, matching on the current sender and
    // the exact text.
    const auto same = std::find_if(reported_.begin(), reported_.end(), [&](const ReportedMessage& message) {
        return message.sender == Sender() && message.text == text;
    });
    // A repeat still raises its count after the list is full; only new pairs beyond kMaxKept are
    // dropped.
    if (same != reported_.end()) {
        ++same->count;
    } else if (reported_.size() < kMaxKept) {
        reported_.push_back({SenderTime(), Sender(), text, 1});
    }
}

fx::TextureHandle StudioBackend::LoadTexture(const char* fileName, int width, int height, int flags) {
    if (fileName != nullptr) textureFiles_.push_back(Cp1252ToUtf8(fileName));
    return GlBackend::LoadTexture(fileName, width, height, flags);
}

std::vector<std::string> StudioBackend::TakeTextureFiles() {
    std::vector<std::string> files;
    // The swap leaves textureFiles_ empty, so the next call returns only names loaded after this
    // one.
    files.swap(textureFiles_);
    return files;
}

}  // namespace fxhost::studio
