// Common base of the host's back-ends: the SystemHandler that effects draw
// through, plus the hooks the run loop drives. The printf-style slots (message,
// text) are formatted once here; back-ends receive finished text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MessageLog.h"
#include "plugin/SystemHandler.h"

namespace fxhost {

class Backend : public fx::SystemHandler {
public:
    // The display that slot 3 reports: width x height, 8-8-8 at shifts 16, 8, 0.
    Backend(std::uint32_t width, std::uint32_t height);

    std::uint32_t Width() const { return width_; }
    std::uint32_t Height() const { return height_; }

    // Run-loop hooks. Frame i of the timeline is drawn between BeginFrame and
    // EndFrame; `time` in seconds.
    virtual void BeginFrame(int /*index*/, float /*time*/) {}
    virtual void EndFrame() {}
    // The picture drawn so far, RGBA, top row first, width x height x 4.
    // Back-ends that draw nothing leave `rgba` empty.
    virtual void ReadPicture(std::vector<std::uint8_t>& rgba) { rgba.clear(); }
    // A passed frame: the run makes every call of the frame and the back-end
    // answers each as when drawing (handles, textures, shapes read, camera),
    // but nothing reaches the picture. Set by the run loop around the frame.
    void SetPassing(bool passing) { passing_ = passing; }
    bool Passing() const { return passing_; }
    // Whether the picture is byte for byte what a run that drew every frame
    // would show: false once pixels of a passed frame may show through (a
    // screen copy made while passing, or a drawn frame that did not clear the
    // whole screen and depth buffer before drawing after a pass).
    virtual bool PictureExact() const { return true; }
    // One operation on an effect instance, before the call: `id` of the
    // instance, `operation` with its arguments as text.
    virtual void EffectOperation(const std::string& /*id*/, const std::string& /*operation*/) {}
    // Whether EffectOperation shows anything: the run loop builds the text of
    // its every-frame operations only then.
    virtual bool TracesOperations() const { return false; }
    // Which instance runs now, and the time of the frame: messages are
    // attributed to it.
    void SetSender(const std::string& id, float time);
    // Messages seen so far; repeats are counted, not printed.
    MessageLog& Messages() { return messages_; }
    // Messages the effects sent so far, repeats included, whatever the
    // back-end does with them.
    int MessageCount() const { return messageCount_; }
    // Messages the back-end gave of its own (a font or a texture that cannot
    // be read, a GL error), repeats included.
    int HostMessageCount() const { return hostMessageCount_; }

    // Slot 0: formats, converts from Windows-1252 and hands the text to OnMessage.
    void Message(const char* format, ...) final;
    // Slot 3.
    void QueryDisplay(fx::DisplayInfo* info, int reserved) override;
    // Slot 11: formats and hands the Windows-1252 text to OnDrawText.
    void DrawText(int x, int y, std::uint32_t color, const char* format, ...) final;

protected:
    // `text` is UTF-8. By default it goes to the message log (standard error).
    virtual void OnMessage(const std::string& text);
    // `text` is Windows-1252, as the module wrote it.
    virtual void OnDrawText(int x, int y, std::uint32_t color, const std::string& text) = 0;

    // A message of the back-end itself: counted, and logged as the effects'
    // messages are by default (standard error), whatever OnMessage does.
    void HostMessage(const std::string& text);

    const std::string& Sender() const { return sender_; }
    float SenderTime() const { return senderTime_; }

private:
    std::uint32_t width_;
    std::uint32_t height_;
    std::string sender_;
    float senderTime_ = 0;
    MessageLog messages_;
    int messageCount_ = 0;
    int hostMessageCount_ = 0;
    bool passing_ = false;
    std::string drawnText_;  // DrawText's text, its capacity kept from call to call
};

}  // namespace fxhost
