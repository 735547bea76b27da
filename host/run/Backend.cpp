/*
 * Formats the SystemHandler's printf-style slots once and routes the result. Effect messages are
 * counted, converted from Windows-1252 to UTF-8 and passed to the overridable OnMessage, while
 * drawn text keeps the module's encoding for OnDrawText. The back-end's own messages bypass any
 * override.
 */
#include "Backend.h"

#include <cstdarg>

#include "host/model/Text.h"

namespace fxhost {

Backend::Backend(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {}

void Backend::SetSender(const std::string& id, float time) {
    sender_ = id;
    senderTime_ = time;
}

void Backend::Message(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string text = VPrintf(format, arguments);
    va_end(arguments);
    ++messageCount_;
    OnMessage(Cp1252ToUtf8(text));
}

void Backend::OnMessage(const std::string& text) { messages_.Report(senderTime_, sender_, text); }

void Backend::HostMessage(const std::string& text) {
    ++hostMessageCount_;
    // The qualified call reaches the base version, so these messages are logged even when a
    // back-end overrides OnMessage, and MessageCount does not change.
    Backend::OnMessage(text);
}

void Backend::QueryDisplay(fx::DisplayInfo* info, int) {
    if (info == nullptr) return;
    *info = {};
    info->width = width_;
    info->height = height_;
    info->reserved2 = 32;  // bits per pixel
    info->redBits = info->greenBits = info->blueBits = 8;
    info->redShift = 16;
    info->greenShift = 8;
    info->blueShift = 0;
}

void Backend::DrawText(int x, int y, std::uint32_t color, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    VPrintfInto(drawnText_, format, arguments);
    va_end(arguments);
    OnDrawText(x, y, color, drawnText_);
}

}  // namespace fxhost
