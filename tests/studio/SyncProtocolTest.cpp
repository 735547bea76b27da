// The sync editor's protocol without a socket: bytes as they may arrive, in
// any pieces, to messages or to the error that ends the connection; and what
// the studio takes of each message for the tracks it asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "host/model/Timeline.h"
#include "host/studio/live/SyncClient.h"
#include "host/studio/live/SyncProtocol.h"
#include "plugin/EffectDescriptor.h"

namespace fxhost::studio {
namespace {

// Turns each int into one byte of the string, so values are meant to be 0 to 255; this is how the
// tests spell the editor's binary stream.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string text;
    for (const int byte : bytes) text += static_cast<char>(byte);
    return text;
}

// Writes the float's bits most significant byte first, the order in which the decoder reads a
// key's value; 0.5f, for instance, has the bits 0x3F000000 and becomes the bytes 3F 00 00 00.
std::string FloatBytes(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // The top byte needs no mask, since a shift by 24 of a 32-bit value leaves only 8 bits.
    return Bytes({int(bits >> 24), int(bits >> 16 & 0xFF), int(bits >> 8 & 0xFF), int(bits & 0xFF)});
}

// A message as one line, for comparing.
std::string Line(const SyncMessage& message) {
    // Numbers go through std::to_string, so a key's float value always shows six decimals (0.5f as
    // "0.500000"), which is how the expected lines spell it.
    switch (message.command) {
    case SyncCommand::SetKey:
        return "key " + std::to_string(message.track) + " " + std::to_string(message.row) + " " +
               std::to_string(message.value) + " " + std::to_string(message.interpolation);
    case SyncCommand::DeleteKey: return "delete " + std::to_string(message.track) + " " + std::to_string(message.row);
    case SyncCommand::GetTrack: return "get " + message.name;
    case SyncCommand::SetRow: return "row " + std::to_string(message.row);
    case SyncCommand::Pause: return message.paused ? "pause" : "play";
    case SyncCommand::SaveTracks: return "save";
    }
    // Reached only by a command value outside the named ones, which the switch does not cover.
    return "?";
}

// What `stream` decodes to, fed in pieces of `piece` bytes (0: whole): the
// messages, then "error: ..." when it ends the connection.
std::vector<std::string> Decode(const std::string& stream, std::size_t piece = 0) {
    // 8 is the longest track name the decoder takes; the "(8)" in the long-name errors and the
    // 9-byte case below both rest on it.
    SyncDecoder decoder(8);
    std::vector<std::string> lines;
    // Piece 0 feeds the whole stream at once; the step is never 0, so `at` always advances.
    const std::size_t step = piece == 0 ? std::max<std::size_t>(stream.size(), 1) : piece;
    for (std::size_t at = 0; at < stream.size(); at += step) {
        const std::string part = stream.substr(at, step);
        // Messages are drained after every piece, so one completed by this piece is seen at once
        // and an incomplete one stays inside the decoder.
        decoder.Feed({reinterpret_cast<const std::uint8_t*>(part.data()), part.size()});
        SyncMessage message;
        while (decoder.Next(message)) lines.push_back(Line(message));
    }
    // The error is looked at once, after every piece has been fed, so the case with bytes after an
    // error also shows that feeding more adds nothing.
    if (!decoder.Error().empty()) lines.push_back("error: " + decoder.Error());
    return lines;
}

// A std::string, so the cases can append the message bytes to it with +.
const std::string kGreeting(kSyncEditorGreeting);

TEST(SyncDecoder, BytesToMessagesOrTheErrorThatEndsTheConnection) {
    struct Case {
        const char* what;
        std::string stream;
        std::vector<std::string> expected;
    };
    // Commands are one byte and numbers four big-endian bytes: {0, 0,0,0,2, 0,0,1,0} is a key for
    // track 2 at row 256, followed by its float and one interpolation byte; {3, 1,2,3,4} is row
    // 0x01020304, which is 16909060; {4, 1} pauses, {4, 0} plays and {5} saves; 0xFFFFFFF0 is
    // 4294967280.
    const std::vector<Case> cases = {
        {"greeting alone", kGreeting, {}},
        {"set key", kGreeting + Bytes({0, 0, 0, 0, 2, 0, 0, 1, 0}) + FloatBytes(0.5f) + Bytes({3}),
         {"key 2 256 0.500000 3"}},
        {"delete key, set row, pause, play, save",
         kGreeting + Bytes({1, 0, 0, 0, 1, 0, 0, 0, 7, 3, 0x01, 0x02, 0x03, 0x04, 4, 1, 4, 0, 5}),
         {"delete 1 7", "row 16909060", "pause", "play", "save"}},
        {"any non-zero pause flag pauses", kGreeting + Bytes({4, 9}), {"pause"}},
        {"a get track within the longest name", kGreeting + Bytes({2, 0, 0, 0, 3}) + "a:b", {"get a:b"}},
        {"partial message waits", kGreeting + Bytes({0, 0, 0}), {}},
        {"not the editor's greeting", "HTTP/1.1 400", {"error: not a sync editor: it greets with 'HTTP/1.1 400'"}},
        {"unknown command after good ones", kGreeting + Bytes({5, 6, 5}), {"save", "error: unknown command 6"}},
        {"interpolation 4", kGreeting + Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0}) + FloatBytes(1) + Bytes({4}),
         {"error: a key with interpolation 4 (the editor's are 0 to 3)"}},
        {"interpolation 7", kGreeting + Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0}) + FloatBytes(1) + Bytes({7}),
         {"error: a key with interpolation 7 (the editor's are 0 to 3)"}},
        // Refused from the length alone: nothing waits for (or holds) 4 GB.
        {"huge name length", kGreeting + Bytes({2, 0xFF, 0xFF, 0xFF, 0xF0}),
         {"error: a track name of 4294967280 bytes, longer than any asked for (8)"}},
        {"name one byte too long", kGreeting + Bytes({2, 0, 0, 0, 9}), {"error: a track name of 9 bytes, longer than any asked for (8)"}},
        {"bytes after an error are not read", kGreeting + Bytes({200, 5, 5}), {"error: unknown command 200"}},
    };
    // Each stream is decoded whole and then in pieces of 1 to 4 bytes, so a message cut at any
    // point has to wait for the rest.
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(c.stream), c.expected) << c.what;
        // Every split of the stream gives the same: partial messages wait for the rest.
        for (std::size_t piece = 1; piece < 5; ++piece) EXPECT_EQ(Decode(c.stream, piece), c.expected) << c.what;
    }
}

TEST(SyncDecoder, EveryTruncationWaitsWithoutMessagesOrErrors) {
    // A key for track 1 at row 2 with value -2.25 and interpolation 1; every prefix shorter than
    // greeting plus key, the empty one included, must give neither a message nor an error.
    const std::string key = Bytes({0, 0, 0, 0, 1, 0, 0, 0, 2}) + FloatBytes(-2.25f) + Bytes({1});
    for (std::size_t size = 0; size < kGreeting.size() + key.size(); ++size)
        EXPECT_EQ(Decode((kGreeting + key).substr(0, size)), std::vector<std::string>()) << size;
}

TEST(SyncDecoder, TheDemosMessages) {
    // The demo's side: a track request is command 2, the name's length in four big-endian bytes,
    // then the name; a seek is command 3 and the row.
    EXPECT_EQ(SyncGetTrackMessage("cam:Hz"), Bytes({2, 0, 0, 0, 6}) + "cam:Hz");
    EXPECT_EQ(SyncSetRowMessage(0x01020304u), Bytes({3, 1, 2, 3, 4}));
}

const EffectCatalog& ModuleCatalog() {
    // Built once from the module's own entry points and kept in a static, so each test and each
    // timeline parsed here uses the same catalog.
    static const EffectCatalog catalog(&GetNumberOfEffects, &GetEffect);
    return catalog;
}

// 120 beats a minute, 8 rows a beat: 16 rows a second; the end, 10 s, is row 160.
Timeline SyncTimeline() {
    return ParseTimeline(R"([timeline]
end = 10
bpm = 120
[[effect]]
id = "clear"
effect = "Clear"
[[effect]]
id = "title"
effect = "TextWrite"
)",
                         "sync.toml", ModuleCatalog());
}

// Builds a SetKey message; the fields set here are the only ones a key uses.
SyncMessage Key(std::uint32_t track, std::uint32_t row, float value, std::uint8_t interpolation) {
    SyncMessage message;
    message.command = SyncCommand::SetKey;
    message.track = track;
    message.row = row;
    message.value = value;
    message.interpolation = interpolation;
    return message;
}

// Follow names each animatable parameter in order, and the editor numbers tracks by that order:
// track 2 is clear:Red and track 5 is title:Text.
TEST(EditorTracks, AsksForEveryAnimatableParameterAndMakesTracksOfTheKeys) {
    EditorTracks tracks;
    EXPECT_EQ(tracks.Follow(SyncTimeline(), ModuleCatalog()),
              (std::vector<std::string>{"clear:Screen", "clear:ZBuffer", "clear:Red", "clear:Green", "clear:Blue",
                                        "title:Text", "title:X", "title:Y"}));
    SyncUpdate update;
    // Row 16 at 16 rows a second is 1 s, which at 120 bpm is beat 2; interpolation 2 becomes
    // Smooth and 1 becomes Linear, as the checks below show.
    EXPECT_EQ(tracks.Apply(Key(2, 16, 0.3f, 2), update), "");
    EXPECT_EQ(tracks.Apply(Key(2, 0, 1.0f, 1), update), "");
    EXPECT_EQ(tracks.Apply(Key(5, 8, 3.0f, 1), update), "");  // a text: "3", stepping
    std::vector<std::string> said;
    // Only tracks with keys applied since the last take come back; the key at row 0, applied
    // second, still sorts first.
    const std::vector<Track> changed = tracks.TakeChanged(said);
    ASSERT_EQ(changed.size(), 2u);
    const Track& red = changed[0];
    EXPECT_EQ(red.key, "Red");
    ASSERT_EQ(red.keys.size(), 2u);
    EXPECT_EQ(red.keys[1].beat, 2.0);
    EXPECT_EQ(red.keys[1].time, 1.0);
    EXPECT_EQ(red.keys[1].number, 0.3);  // the editor's decimal, not 0.30000001192...
    EXPECT_EQ(red.keys[0].interpolation, Interpolation::Linear);
    EXPECT_EQ(red.keys[1].interpolation, Interpolation::Smooth);
    EXPECT_EQ(changed[1].keys[0].text, "3");
    EXPECT_EQ(changed[1].keys[0].interpolation, Interpolation::Step);
    EXPECT_EQ(said, std::vector<std::string>{"sync: title:Text holds texts: its keys step, whatever the editor's interpolation"});
    EXPECT_TRUE(tracks.TakeChanged(said).empty()) << "nothing changed since";

    // A new connection: only what the editor sends again stays, the rest goes back.
    tracks.Forget();
    // After Forget, only the row 0 key for clear:Red comes again; title:Text, with nothing resent,
    // comes back with no keys.
    EXPECT_EQ(tracks.Apply(Key(2, 0, 1.0f, 1), update), "");
    const std::vector<Track> again = tracks.TakeChanged(said);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].keys.size(), 1u);
    EXPECT_TRUE(again[1].keys.empty());
    EXPECT_EQ(tracks.KeyCount(), 1u);
}

// Every case must leave update.row unset: a refused message neither moves the play head nor
// changes a key.
TEST(EditorTracks, MessagesItCannotUseAreIgnoredWithTheirReason) {
    EditorTracks tracks;
    tracks.Follow(SyncTimeline(), ModuleCatalog());
    SyncMessage remove;
    remove.command = SyncCommand::DeleteKey;
    remove.track = 2;
    remove.row = 4;
    SyncMessage seek;
    seek.command = SyncCommand::SetRow;
    seek.row = 161;
    SyncMessage ask;
    ask.command = SyncCommand::GetTrack;
    ask.name = "x";
    const struct {
        SyncMessage message;
        const char* said;
    } cases[] = {
        {Key(8, 0, 1, 0), "sync: ignored: a key for track 8, which was never asked for (8 were)"},
        {Key(2, 0, std::numeric_limits<float>::quiet_NaN(), 0),
         "sync: ignored: a key of clear:Red at row 0 that is not a finite number"},
        {Key(2, 161, 1, 0), "sync: ignored: a key of clear:Red: row 161 lies after the timeline's end (10 s, row 160)"},
        {remove, "sync: ignored: no key of clear:Red at row 4 to delete"},
        {seek, "sync: ignored: a seek: row 161 lies after the timeline's end (10 s, row 160)"},
        {ask, "sync: ignored: the editor asked for a track ('x'), as only a demo does"},
    };
    for (const auto& c : cases) {
        SyncUpdate update;
        EXPECT_EQ(tracks.Apply(c.message, update), c.said);
        EXPECT_FALSE(update.row);
    }
    SyncUpdate update;
    // Row 160 is the end itself, so the bound is inclusive.
    EXPECT_EQ(tracks.Apply(Key(2, 160, 1, 0), update), "") << "a key at the end itself is taken";
    EXPECT_EQ(tracks.KeyCount(), 1u);

    // An instance gone in a reload keeps its track numbers; its messages are ignored.
    Timeline reloaded = SyncTimeline();
    // The first instance, clear, is removed: Follow finds nothing new to ask for, and track 2
    // still names clear:Red.
    reloaded.instances.erase(reloaded.instances.begin());
    EXPECT_TRUE(tracks.Follow(reloaded, ModuleCatalog()).empty());
    EXPECT_EQ(tracks.Apply(Key(2, 0, 1, 0), update), "sync: ignored: a key for clear:Red, which the timeline no longer has");
}

}  // namespace
}  // namespace fxhost::studio
