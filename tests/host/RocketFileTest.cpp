// A sync editor's rows and its XML file: read as the editor writes it, refused
// by line where it is not, written so that it reads back, and its tracks
// played by a timeline that names the file.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "HostTestSupport.h"
#include "host/model/RocketFile.h"
#include "host/model/SyncRows.h"

namespace fxhost::test {
namespace {

// 120 beats a minute, 8 rows a beat: 16 rows a second.
constexpr const char* kTimeline = R"([timeline]
end = 10
bpm = 120

[[effect]]
id = "clear"
effect = "Clear"

[[effect]]
id = "trails"
effect = "Blur"
)";

// As the editor saves: tabs, an empty track it was once asked for, bookmarks.
constexpr const char* kEditorFile =
    "<sync rows=\"128\">\n"
    "\t<tracks>\n"
    "\t\t<track name=\"clear:Red\">\n"
    "\t\t\t<key row=\"0\" value=\"0.25\" interpolation=\"1\"/>\n"
    "\t\t\t<key row=\"24\" value=\"1\" interpolation=\"2\"/>\n"
    "\t\t</track>\n"
    "\t\t<track name=\"gone:Alpha\"/>\n"
    "\t\t<track name=\"clear:Screen\">\n"
    "\t\t\t<key interpolation=\"0\" value=\"1\" row=\"8\"/>\n"
    "\t\t</track>\n"
    "\t</tracks>\n"
    "\t<bookmarks>\n"
    "\t\t<bookmark row=\"16\"/>\n"
    "\t</bookmarks>\n"
    "</sync>\n";

// Parses the XML as "piece.rocket", then maps its tracks onto the effects of kTimeline through the
// test catalog. Errors in either step throw a TimelineError naming piece.rocket.
std::vector<Track> TracksOf(const std::string& xml) {
    return RocketTracks(ParseRocketFile(xml, "piece.rocket"), "piece.rocket", ParseTestTimeline(kTimeline),
                        TestCatalog());
}

// Works like RefusalOf, but for a rocket file: the error's message, or "accepted".
std::string RefusalOfFile(const std::string& xml) {
    try {
        TracksOf(xml);
    } catch (const TimelineError& error) {
        return error.what();
    }
    return "accepted";
}

TEST(RocketFile, ReadsTheEditorsLayoutAsTracksInBeats) {
    const std::vector<Track> tracks = TracksOf(kEditorFile);
    // "gone:Alpha" has no keys and is dropped before its name is checked, so an effect absent from
    // the timeline causes no refusal.
    ASSERT_EQ(tracks.size(), 2u) << "the empty track is left out, whatever its name";
    const Track& red = tracks[0];
    // The track name "clear:Red" splits at the colon into id and key.
    EXPECT_EQ(red.id + "." + red.key, "clear.Red");
    ASSERT_EQ(red.keys.size(), 2u);
    // Row 24 at 8 rows a beat is beat 3. At 120 bpm, two beats a second, that is 1.5 s.
    EXPECT_EQ(red.keys[1].beat, 3.0);
    EXPECT_EQ(red.keys[1].time, 1.5);
    EXPECT_EQ(red.keys[0].number, 0.25);
    EXPECT_EQ(red.keys[0].interpolation, Interpolation::Linear);
    EXPECT_EQ(red.keys[1].interpolation, Interpolation::Smooth);
    // The file carries no type, so Screen's Boolean kind comes from the parameter the track
    // drives.
    EXPECT_EQ(tracks[1].kind, TrackKind::Boolean);
    EXPECT_EQ(tracks[1].keys[0].number, 1);
    // The older layout: <tracks> as the root.
    EXPECT_EQ(TracksOf("<tracks><track name=\"trails:Zoom\"><key row=\"4\" value=\"2\"/></track></tracks>")[0].keys[0].time,
              0.25);
}

TEST(RocketFile, RefusesWhatTheEditorWouldNotWriteByLine) {
    const auto file = [](const std::string& key) {
        return "<sync>\n<tracks>\n<track name=\"clear:Red\">\n" + key + "\n</track>\n</tracks>\n</sync>\n";
    };
    // Each case pairs a file with its exact message. A message gives file:line and the reason,
    // adding where it applies the allowed range, the known attributes or elements, the earlier
    // line, or the nearest valid name.
    const struct {
        std::string xml;
        const char* refusal;
    } cases[] = {
        {file("<key row=\"0\" value=\"1\""), "piece.rocket:4: not well-formed XML (parsing element)"},
        {"<song/>", "piece.rocket:1: the root element is <song>; a sync editor's file has <sync> (or <tracks>)"},
        {file("<key value=\"1\"/>"), "piece.rocket:4: a <key> needs a row and a value"},
        {file("<key row=\"-1\" value=\"1\"/>"), "piece.rocket:4: row must be a whole number from 0 to 2147483647, not '-1'"},
        {file("<key row=\"0\" value=\"lots\"/>"), "piece.rocket:4: value must be a finite 32-bit number, not 'lots'"},
        {file("<key row=\"0\" value=\"inf\"/>"), "piece.rocket:4: value must be a finite 32-bit number, not 'inf'"},
        {file("<key row=\"0\" value=\"1\" interpolation=\"4\"/>"),
         "piece.rocket:4: interpolation must be a whole number from 0 to 3, not '4'"},
        {file("<key row=\"0\" value=\"1\" type=\"1\"/>"),
         "piece.rocket:4: unknown attribute 'type' of a <key> (row, value, interpolation)"},
        {file("<key row=\"2\" value=\"1\"/>\n<key row=\"2\" value=\"3\"/>"),
         "piece.rocket:5: two keys on row 2 of 'clear:Red' (lines 4 and 5)"},
        {file("<kye row=\"0\" value=\"1\"/>"), "piece.rocket:4: unknown element <kye> in a <track> (key)"},
        {"<sync><tracks>\n<track name=\"a:b\"/>\n<track name=\"a:b\"/></tracks></sync>",
         "piece.rocket:3: a second track 'a:b' (the first at line 2)"},
        {"<sync><tracks>\n<track name=\"clear:Rde\"><key row=\"0\" value=\"1\"/></track></tracks></sync>",
         "piece.rocket:2: track 'clear:Rde' names no parameter of the timeline that a track may drive (ID:KEY) (did "
         "you mean 'clear:Red'?)"},
        {"<sync><tracks>\n<track name=\"trails:XRes\"><key row=\"0\" value=\"1\"/></track></tracks></sync>",
         "piece.rocket:2: Blur reads XRes only at Init: it cannot be animated"},
        {"<sync><tracks><track name=\"clear:Screen\">\n<key row=\"0\" value=\"1\" interpolation=\"1\"/></track></tracks></sync>",
         "piece.rocket:2: clear:Screen holds true / false, which only step: interpolation must be 0"},
    };
    // The XML is printed beside a failing case.
    for (const auto& c : cases) EXPECT_EQ(RefusalOfFile(c.xml), c.refusal) << c.xml;
}

TEST(RocketFile, WrittenFileReadsBackBitForBit) {
    RocketDocument document;
    document.rows = 300;
    // The name holds XML special characters. The values include the most negative finite float and
    // the smallest denormal, so both escaping and exact number text are exercised.
    document.tracks.push_back({"a<&\">:b", 0, {{0, 0.1f, 1, 0}, {7, -3.4028235e38f, 3, 0}, {9, 1e-45f, 0, 0}}});
    // An empty track survives writing and reading, even though it is dropped when read as timeline
    // tracks.
    document.tracks.push_back({"empty:Track", 0, {}});
    const RocketDocument read = ParseRocketFile(RocketFileText(document), "written.rocket");
    EXPECT_EQ(read.rows, 300u);
    ASSERT_EQ(read.tracks.size(), 2u);
    EXPECT_EQ(read.tracks[0].name, document.tracks[0].name);
    ASSERT_EQ(read.tracks[0].keys.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const RowKey& a = document.tracks[0].keys[i];
        const RowKey& b = read.tracks[0].keys[i];
        // Values are compared with memcmp rather than ==, so the bit patterns must match, the
        // denormal included.
        EXPECT_TRUE(a.row == b.row && a.code == b.code && std::memcmp(&a.value, &b.value, sizeof a.value) == 0) << i;
    }
    EXPECT_TRUE(read.tracks[1].keys.empty());
}

TEST(RocketFile, ATimelineNamingTheFilePlaysItsTracksWhereNoTrackOfItsOwnDoes) {
    const std::string path = ::testing::TempDir() + "timeline-test.rocket";
    std::ofstream(path) << kEditorFile;
    const Timeline timeline = ParseTestTimeline(std::string(kTimeline).replace(
        std::strlen("[timeline]\n"), 0, "tracks = \"" + path + "\"\nrows_per_beat = 4\n") + R"(
[[track]]
target = "clear.Red"
keys = [{ time = 0, value = 0.5 }]
)");
    // The file's clear:Red gives way to the timeline's own track, so only clear:Screen joins from
    // the file.
    ASSERT_EQ(timeline.tracks.size(), 2u);
    EXPECT_EQ(timeline.tracks[0].keys[0].number, 0.5) << "the timeline's own [[track]] comes first";
    EXPECT_EQ(timeline.tracks[1].key, "Screen");
    // At 4 rows a beat, row 8 is beat 2, which is 1 s at 120 bpm.
    EXPECT_EQ(timeline.tracks[1].keys[0].time, 1.0) << "row 8 at 4 rows a beat";
    EXPECT_EQ(timeline.tracks[1].line, 2) << "warnings name the line of `tracks`";

    EXPECT_EQ(RefusalOf("[timeline]\ntracks = \"" + path + "\"\n[[effect]]\nid = \"c\"\neffect = \"Clear\"\n"),
              "test.toml:2: tracks needs bpm in [timeline]: the editor's rows are beats");
    EXPECT_EQ(RefusalOf("[timeline]\nbpm = 60\ntracks = \"/nonexistent/x.rocket\"\n[[effect]]\nid = \"c\"\neffect = "
                        "\"Clear\"\n"),
              "test.toml:3: tracks file '/nonexistent/x.rocket' cannot be read");
    // A bare port is refused in a timeline, unlike ParseSyncAddress called with portAlone set.
    EXPECT_EQ(RefusalOf("[timeline]\nbpm = 60\nsync = \"1338\"\n[[effect]]\nid = \"c\"\neffect = \"Clear\"\n"),
              "test.toml:3: sync must be \"HOST:PORT\" (a port from 1 to 65535), not \"1338\"");
    EXPECT_EQ(RefusalOf("[timeline]\nrows_per_beat = 0\n[[effect]]\nid = \"c\"\neffect = \"Clear\"\n"),
              "test.toml:2: rows_per_beat must be a whole number from 1 to 1000");
}

TEST(SyncRows, TracksOnRowsOrWhyNot) {
    // kTimeline takes 11 lines and the appended text begins with a newline. The tracks' keys lines
    // are therefore 15, 18, 21 and 24.
    const Timeline timeline = ParseTestTimeline(std::string(kTimeline) + R"(
[[track]]
target = "clear.Red"
keys = [{ beat = 0.5, value = 0.5, interpolation = "ramp" }, { time = 2, value = 1 }]
[[track]]
target = "clear.Green"
keys = [{ time = 0.1, value = 0.5 }]
[[track]]
target = "clear.Blue"
keys = [{ time = 0.1, value = 0.5 }, { time = 0.12, value = 1 }]
[[track]]
target = "trails.Zoom"
keys = [{ time = 0, value = 1, interpolation = "bezier" }, { time = 1, value = 2 }]
)");
    const TrackRows red = RowsOfTrack(timeline.tracks[0], timeline, false);
    ASSERT_FALSE(red.refusal);
    ASSERT_EQ(red.keys.size(), 2u);
    // Red's beat 0.5 is row 4, and 2 s is beat 4, row 32. "ramp" is written as code 3, and the key
    // with no interpolation as code 1.
    EXPECT_TRUE(red.keys[0].row == 4 && red.keys[0].code == 3 && red.keys[1].row == 32 && red.keys[1].code == 1);

    const TrackRows between = RowsOfTrack(timeline.tracks[1], timeline, false);
    ASSERT_TRUE(between.refusal);
    EXPECT_EQ(between.refusal->line, 18);
    EXPECT_EQ(between.refusal->text, "clear.Green: a key at 0.1 s lies between rows 1 and 2 (8 rows a beat); give "
                                     "--round to move it to the nearest");
    // With rounding, row 1.6 moves to row 2, which is 2 / 16 = 0.125 s, and the move is reported
    // in rounded.
    const TrackRows rounded = RowsOfTrack(timeline.tracks[1], timeline, true);
    ASSERT_FALSE(rounded.refusal);
    EXPECT_EQ(rounded.keys[0].row, 2u);
    ASSERT_EQ(rounded.rounded.size(), 1u);
    EXPECT_EQ(rounded.rounded[0].text, "clear.Green: the key at 0.1 s (row 1.600) moves to row 2 (0.125 s)");

    // Blue's 0.1 s and 0.12 s are rows 1.6 and 1.92, and both round to row 2, so they collide even
    // with rounding.
    const TrackRows collide = RowsOfTrack(timeline.tracks[2], timeline, true);
    ASSERT_TRUE(collide.refusal);
    EXPECT_EQ(collide.refusal->text, "clear.Blue: this key and the one at line 21 fall on one row (2)");
    // A collision leaves neverFits false. The bezier key sets it, since no choice of rows can
    // express that interpolation.
    EXPECT_FALSE(collide.neverFits);

    const TrackRows bezier = RowsOfTrack(timeline.tracks[3], timeline, true);
    ASSERT_TRUE(bezier.refusal);
    EXPECT_TRUE(bezier.neverFits);
    EXPECT_EQ(bezier.refusal->text, "trails.Zoom: a bezier key, which a sync editor has no interpolation for");
}

TEST(SyncRows, Addresses) {
    const struct {
        const char* text;
        bool portAlone;
        const char* parsed;  // null: refused
    } cases[] = {
        {"127.0.0.1:1338", false, "127.0.0.1:1338"}, {"editor.local:9", false, "editor.local:9"},
        {"[::1]:1338", false, "[::1]:1338"},         {"1338", true, "127.0.0.1:1338"},
        {"1338", false, nullptr},                    {"host:0", false, nullptr},
        {"host:65536", false, nullptr},              {":1338", false, nullptr},
        {"host:13a", false, nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<SyncAddress> address = ParseSyncAddress(c.text, c.portAlone);
        // Text() renders the parsed address back as HOST:PORT, and a refusal shows as "refused".
        EXPECT_EQ(address ? address->Text() : std::string("refused"), c.parsed ? c.parsed : "refused") << c.text;
    }
}

}  // namespace
}  // namespace fxhost::test
