// The wire protocol of sync editors, as their public client library speaks
// it; no socket here. The editor listens (port 1338 by default) and the demo
// (the studio) connects and greets it; then every message is a command byte
// and its fields, integers 32-bit big-endian, a float as its IEEE bits
// big-endian:
//
//   0 set key     editor -> demo   track u32, row u32, value f32, interpolation u8 (< 4)
//   1 delete key  editor -> demo   track u32, row u32
//   2 get track   demo -> editor   name length u32, name bytes (UTF-8)
//   3 set row     both             row u32: the editor seeks, the demo reports where it plays
//   4 pause       editor -> demo   flag u8 (non-zero: paused)
//   5 save tracks editor -> demo   (nothing)
//
// Tracks are numbered in the order the demo asked for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fxhost::studio {

// What the demo sends first, and what a sync editor answers; no terminator.
constexpr std::string_view kSyncDemoGreeting = "hello, synctracker!";
constexpr std::string_view kSyncEditorGreeting = "hello, demo!";

enum class SyncCommand : std::uint8_t {
    SetKey = 0,
    DeleteKey = 1,
    GetTrack = 2,
    SetRow = 3,
    Pause = 4,
    SaveTracks = 5,
};

// One message from the editor.
struct SyncMessage {
    SyncCommand command = SyncCommand::SaveTracks;
    std::uint32_t track = 0;          // SetKey, DeleteKey
    std::uint32_t row = 0;            // SetKey, DeleteKey, SetRow
    float value = 0;                  // SetKey; any bits, NaN included
    std::uint8_t interpolation = 0;   // SetKey, < 4
    bool paused = false;              // Pause
    std::string name;                 // GetTrack, which only a demo sends: the editor's is ignored
};

// The editor's side of a connection, as bytes arrive in pieces of any size:
// its greeting, then its messages. Memory stays within the longest message (a
// name of at most `longestName` bytes): a length field never sizes anything.
class SyncDecoder {
public:
    explicit SyncDecoder(std::size_t longestName) : longestName_(longestName) {}

    // Bytes as received; ignored once an error has ended the connection. Call
    // Next until it returns false before the next Feed.
    void Feed(std::span<const std::uint8_t> bytes);
    // The next complete message. False when none is complete yet, or when the
    // bytes break the protocol: Error() then says how, and the connection must
    // end (a greeting that is not the editor's, a command it does not know, an
    // interpolation of 4 or more, a name longer than `longestName`).
    bool Next(SyncMessage& message);
    // Whether the editor's greeting has arrived whole.
    bool Greeted() const { return greeted_; }
    const std::string& Error() const { return error_; }

private:
    bool Fail(std::string reason);

    std::size_t longestName_;
    std::vector<std::uint8_t> pending_;  // bytes received since the last Feed's, and those left from before
    std::size_t taken_ = 0;              // bytes of pending_ already taken as a greeting or messages
    bool greeted_ = false;
    std::string error_;
};

// The demo's messages, as bytes to send.
std::string SyncGetTrackMessage(std::string_view name);
std::string SyncSetRowMessage(std::uint32_t row);

}  // namespace fxhost::studio
