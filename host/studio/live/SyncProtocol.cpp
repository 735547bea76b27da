/*
 * Decodes the sync editor's byte stream into SyncMessage values and encodes the two messages the
 * demo sends. Feed appends each received piece to pending_, and Next reads from the unread tail
 * that starts at taken_. Next first expects the editor's greeting, then returns one message per
 * call, and it consumes nothing while a message is still incomplete. A protocol break goes through
 * Fail, which records the reason and empties the buffer, so any later Feed or Next does nothing.
 * The 32-bit fields are read and written most significant byte first.
 */
#include "SyncProtocol.h"

#include <cstring>

#include "host/model/SyncRows.h"
#include "host/model/Text.h"

namespace fxhost::studio {
namespace {

// Builds the value most significant byte first, so bytes 00 00 01 02 give 258.
std::uint32_t BigEndian32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

// Writes the most significant byte first, so 258 becomes 00 00 01 02.
void AppendBigEndian32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// Bytes as readable text for a message: printable ASCII kept, others \xNN.
std::string Shown(std::span<const std::uint8_t> bytes) {
    std::string shown;
    for (const std::uint8_t byte : bytes)
        shown += byte >= 0x20 && byte < 0x7F ? std::string(1, static_cast<char>(byte)) : Printf("\\x%02X", byte);
    return shown;
}

}  // namespace

void SyncDecoder::Feed(std::span<const std::uint8_t> bytes) {
    // Once failed, bytes are not buffered, so pending_ stays empty for the rest of the connection.
    if (!error_.empty()) return;
    // Taken bytes are dropped once per Feed and not once per message. Because the caller drains
    // Next before feeding again, what is left is at most the prefix of one incomplete message.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(taken_));
    taken_ = 0;
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
}

bool SyncDecoder::Fail(std::string reason) {
    // A non-empty error_ is what makes Feed and Next no-ops from here on. Clearing pending_
    // releases the buffered bytes.
    error_ = std::move(reason);
    pending_.clear();
    taken_ = 0;
    return false;
}

bool SyncDecoder::Next(SyncMessage& message) {
    if (!error_.empty()) return false;
    // The unread tail: everything before taken_ has already been returned as a greeting or as
    // messages.
    const std::uint8_t* bytes = pending_.data() + taken_;
    const std::size_t size = pending_.size() - taken_;
    if (!greeted_) {
        const std::size_t length = kSyncEditorGreeting.size();
        // Only part of the greeting has arrived. Nothing is consumed, so the comparison restarts
        // from the same place after the next Feed.
        if (size < length) return false;
        if (std::memcmp(bytes, kSyncEditorGreeting.data(), length) != 0)
            return Fail("not a sync editor: it greets with '" + Shown({bytes, length}) + "'");
        greeted_ = true;
        taken_ += kSyncEditorGreeting.size();
        // Reads a message that may have come in the same piece as the greeting. greeted_ is now
        // true, so this recurses at most once.
        return Next(message);
    }
    if (size == 0) return false;
    std::size_t length = 0;  // of the whole message, once known
    // Reset so that fields of an earlier message never show through in one that does not set them.
    message = SyncMessage();
    switch (bytes[0]) {
    case static_cast<std::uint8_t>(SyncCommand::SetKey):
        // 1 command byte + track 4 + row 4 + value 4 + interpolation 1 = 14.
        length = 14;
        if (size < length) return false;
        message.command = SyncCommand::SetKey;
        message.track = BigEndian32(bytes + 1);
        message.row = BigEndian32(bytes + 5);
        {
            const std::uint32_t bits = BigEndian32(bytes + 9);
            // The float's bits are copied rather than converted, so any value arrives unchanged,
            // NaN included.
            std::memcpy(&message.value, &bits, sizeof bits);
        }
        message.interpolation = bytes[13];
        if (message.interpolation >= kRowCodes)
            return Fail(Printf("a key with interpolation %u (the editor's are 0 to 3)", message.interpolation));
        break;
    case static_cast<std::uint8_t>(SyncCommand::DeleteKey):
        length = 9;
        if (size < length) return false;
        message.command = SyncCommand::DeleteKey;
        message.track = BigEndian32(bytes + 1);
        message.row = BigEndian32(bytes + 5);
        break;
    case static_cast<std::uint8_t>(SyncCommand::GetTrack): {
        // Five bytes (the command and the name length) must be present before the whole length can
        // be known.
        if (size < 5) return false;
        const std::uint32_t nameLength = BigEndian32(bytes + 1);
        // Checked before the name is awaited, so an oversized length fails at once and never waits
        // for more bytes. With longestName_ 64, a length of 1000 fails as soon as 5 bytes are in.
        if (nameLength > longestName_)
            return Fail(Printf("a track name of %u bytes, longer than any asked for (%zu)", nameLength, longestName_));
        // The name "cam" gives 5 + 3 = 8.
        length = 5 + nameLength;
        if (size < length) return false;
        message.command = SyncCommand::GetTrack;
        message.name.assign(reinterpret_cast<const char*>(bytes + 5), nameLength);
        break;
    }
    case static_cast<std::uint8_t>(SyncCommand::SetRow):
        length = 5;
        if (size < length) return false;
        message.command = SyncCommand::SetRow;
        message.row = BigEndian32(bytes + 1);
        break;
    case static_cast<std::uint8_t>(SyncCommand::Pause):
        length = 2;
        if (size < length) return false;
        message.command = SyncCommand::Pause;
        message.paused = bytes[1] != 0;
        break;
    case static_cast<std::uint8_t>(SyncCommand::SaveTracks):
        // The single command byte is already present, because size is not zero.
        length = 1;
        message.command = SyncCommand::SaveTracks;
        break;
    // An unknown byte gives no length, so nothing after it can be framed.
    default: return Fail(Printf("unknown command %u", bytes[0]));
    }
    // Advanced only after a whole message is checked. Every early return leaves taken_ alone, so
    // the next call rereads from the command byte.
    taken_ += length;
    return true;
}

std::string SyncGetTrackMessage(std::string_view name) {
    // "cam" encodes as 02 00 00 00 03 followed by the bytes c a m.
    std::string message(1, static_cast<char>(SyncCommand::GetTrack));
    AppendBigEndian32(message, static_cast<std::uint32_t>(name.size()));
    return message.append(name);
}

std::string SyncSetRowMessage(std::uint32_t row) {
    // Row 5 encodes as 03 00 00 00 05.
    std::string message(1, static_cast<char>(SyncCommand::SetRow));
    AppendBigEndian32(message, row);
    return message;
}

}  // namespace fxhost::studio
