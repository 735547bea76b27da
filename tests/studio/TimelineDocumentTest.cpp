// The studio's document against the module's own catalog: every value it
// saves is read again as the same text, and a value that a track drives is
// edited through its track, whether it comes from the panel or from --set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "host/model/Override.h"
#include "host/model/ParameterRules.h"
#include "host/studio/live/TimelineDocument.h"
#include "plugin/EffectDescriptor.h"

namespace fxhost::studio {
namespace {

const EffectCatalog& ModuleCatalog() {
    static const EffectCatalog catalog(&GetNumberOfEffects, &GetEffect);
    return catalog;
}

constexpr const char* kTimeline = R"([timeline]
end = 4

[[effect]]
id = "title"
effect = "TextWrite"
Text = "hello"
Y = 0.2   # near the top

[[effect]]
id = "clear"
effect = "Clear"
Screen = true

[[effect]]
id = "trails"
effect = "Blur"
XRes = 256

[[track]]
target = "title.X"
keys = [{ time = 0, value = 0.1 }, { time = 2, value = 0.5 }]
)";

const ParameterSetting* Setting(const Timeline& timeline, const std::string& id, const std::string& key) {
    for (const ParameterSetting& setting : timeline.Find(id)->parameters)
        if (setting.key == key) return &setting;
    return nullptr;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A timeline file of its own in the temporary folder, removed at the end.
class DocumentFile : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = (std::filesystem::temp_directory_path() /
                 ("fx_document_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".toml"))
                    .string();
        std::ofstream(path_, std::ios::binary) << kTimeline;
    }
    void TearDown() override { std::filesystem::remove(path_); }
    std::string path_;
};

TEST(TimelineSaving, EverySavedValueIsReadAgainAsTheSameText) {
    // Texts as people type them, on a number, a whole number, a truth value
    // and a text; `bare`: written as a TOML number or boolean rather than a string.
    const struct {
        const char* id;
        const char* key;
        const char* text;
        bool bare;
    } cases[] = {
        {"title", "Y", "0.5", true},       {"title", "Y", ".5", false},      {"title", "Y", "5.", false},
        {"title", "Y", "05", false},       {"title", "Y", "1e3", false},     {"title", "Y", "-2", true},
        {"title", "Y", "inf", false},      {"title", "Y", "nan", false},     {"title", "Y", "+1", false},
        {"title", "Y", "0.2 # hi", false}, {"title", "Y", "1_000", false},   {"title", "Y", "0x10", false},
        {"title", "Y", "", false},         {"title", "Y", "2024", true},     {"title", "Text", "2024", false},
        {"title", "Text", "true", false},  {"title", "Text", "say \"hi\"\\", false},
        {"title", "Text", "a # b", false}, {"clear", "Screen", "true", true}, {"clear", "Screen", "yes", false},
        {"clear", "Screen", "1", true},    {"trails", "XRes", "300.9", true}, {"trails", "XRes", "512", true},
        // Not set in the file: added as a new line.
        {"clear", "Red", ".25", false},    {"clear", "Red", "0.25", true},
    };
    const Timeline read = ParseTimeline(kTimeline, "t.toml", ModuleCatalog());
    for (const auto& c : cases) {
        const EffectInfo& info = *ModuleCatalog().Find(read.Find(c.id)->effect);
        const ValueEdit edit{c.id, c.key, c.text, RuleOf(info, c.key).kind};
        const std::string saved = ApplyEdits(kTimeline, "t.toml", {edit});
        Timeline again;
        try {
            again = ParseTimeline(saved, "t.toml", ModuleCatalog());
        } catch (const TimelineError& error) {
            ADD_FAILURE() << c.id << "." << c.key << " = '" << c.text << "': " << error.what() << "\n" << saved;
            continue;
        }
        const ParameterSetting* setting = Setting(again, c.id, c.key);
        ASSERT_NE(setting, nullptr) << c.key;
        EXPECT_EQ(setting->text, c.text) << c.id << "." << c.key;
        EXPECT_EQ(TomlValue(edit.kind, c.text) == c.text, c.bare) << c.id << "." << c.key << " = '" << c.text << "'";
    }
}

TEST_F(DocumentFile, TypedValuesTakeTheParametersKind) {
    TimelineDocument document(path_, ModuleCatalog());
    document.Read();
    // A year on a text is a text track, saved in quotes and read back as itself.
    EXPECT_EQ(document.SetTrackKey("title", "Text", "2024", 1).kind, DocumentChange::Kind::Tracks);
    EXPECT_EQ(document.FindTrack("title", "Text")->kind, TrackKind::Text);
    // A value of another kind is made as the file would make it, with the
    // checker's warning (the same verdict as fxplay's).
    EXPECT_EQ(document.SetValue("title", "Y", "lots", 0).warnings,
              std::vector<std::string>{"title.Y = \"lots\" is not a number; it reads back as 0.000000"});
    EXPECT_EQ(document.SetValue("clear", "Screen", "yes", 0).warnings.size(), 1u);
    EXPECT_THROW(document.SetValue("trails", "CamReader", "title", 0), EditRefused);  // Blur has none
    try {
        document.SetValue("trails", "Zom", "3", 0);
        ADD_FAILURE() << "a typo accepted";
    } catch (const EditRefused& refused) {
        EXPECT_STREQ(refused.what(), "effect Blur has no parameter 'Zom' (did you mean 'Zoom'?)");
    }
    EXPECT_EQ(document.SetValue("title", "Y", ".5", 0).text, ".5");
    document.Save();
    TimelineDocument reread(path_, ModuleCatalog());
    reread.Read();
    const Track* text = reread.FindTrack("title", "Text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->kind, TrackKind::Text);
    EXPECT_EQ(text->keys[0].text, "2024");
    EXPECT_EQ(reread.Text("title", "Y"), ".5");
}

TEST_F(DocumentFile, AValueThatATrackDrivesIsEditedThroughItsTrack) {
    // From the panel: the track's key at the play head takes the value.
    TimelineDocument document(path_, ModuleCatalog());
    document.Read();
    const DocumentChange change = document.SetValue("title", "X", "0.3", 2);
    EXPECT_EQ(change.kind, DocumentChange::Kind::Tracks);
    EXPECT_NE(change.notice.find("follows its track"), std::string::npos) << change.notice;
    EXPECT_TRUE(document.Edits().empty());  // no plain value that the track would hide
    const Track* track = document.FindTrack("title", "X");
    ASSERT_EQ(track->keys.size(), 2u);
    EXPECT_DOUBLE_EQ(track->keys[1].number, 0.3);
    document.SetValue("title", "X", "0.7", 1);  // between keys: a new key
    EXPECT_EQ(document.FindTrack("title", "X")->keys.size(), 3u);
    document.Save();
    EXPECT_NE(Slurp(path_).find("{ time = 1, value = 0.7 }"), std::string::npos) << Slurp(path_);

    // From the command line: the value replaces the track, and says so.
    Timeline timeline = ParseTimeline(kTimeline, "t.toml", ModuleCatalog());
    const std::string note = ApplyOverride(timeline, "title.X=0.3", ModuleCatalog());
    EXPECT_EQ(note, "--set title.X=0.3: replaces the track of title.X (t.toml:20)");
    EXPECT_TRUE(timeline.tracks.empty());
    EXPECT_EQ(Setting(timeline, "title", "X")->text, "0.3");
    EXPECT_EQ(ApplyOverride(timeline, "title.Y=0.3", ModuleCatalog()), "");
}

// Every edit is a step: undoing them one by one gives each earlier document
// back, redoing gives the later ones, and a save in between keeps the history
// (what differs from the saved file is again an edit to save).
TEST_F(DocumentFile, UndoAndRedoWalkBackAndForthThroughEveryEditAndReload) {
    TimelineDocument document(path_, ModuleCatalog());
    document.Read();
    const auto keys = [&] {
        std::vector<std::pair<double, double>> list;
        for (const TrackKey& key : document.FindTrack("title", "X")->keys) list.emplace_back(key.time, key.number);
        return list;
    };
    std::vector<std::vector<std::pair<double, double>>> states{keys()};
    std::vector<std::string> texts{document.Text("clear", "Red")};
    const auto remember = [&] {
        states.push_back(keys());
        texts.push_back(document.Text("clear", "Red"));
    };
    document.SetValue("clear", "Red", "0.5", 0);
    remember();
    document.SetTrackKey("title", "X", "0.9", 3);
    remember();
    document.MoveKeys("title", "X", {1, 2}, 0.5, 0.1);
    remember();
    document.Save();
    document.PasteKeys("title", "X", {document.FindTrack("title", "X")->keys[0]}, 1);
    remember();
    document.DeleteKeys("title", "X", {0});
    remember();
    ASSERT_EQ(states.size(), 6u);
    for (std::size_t step = states.size() - 1; step > 0; --step) {
        document.Undo();
        EXPECT_EQ(keys(), states[step - 1]) << "undo to step " << step - 1;
        EXPECT_EQ(document.Text("clear", "Red"), texts[step - 1]) << "undo to step " << step - 1;
    }
    EXPECT_FALSE(document.CanUndo());
    EXPECT_THROW(document.Undo(), EditRefused);
    // Back before the save: the saved values differ from the document again.
    EXPECT_EQ(document.Edits().size(), 1u);
    EXPECT_EQ(document.TrackEdits().size(), 1u);
    for (std::size_t step = 1; step < states.size(); ++step) {
        document.Redo();
        EXPECT_EQ(keys(), states[step]) << "redo to step " << step;
    }
    EXPECT_FALSE(document.CanRedo());

    // A reload is a step too; an edit after an undo drops what could be redone.
    std::ofstream(path_, std::ios::binary) << kTimeline;
    document.Read();
    EXPECT_EQ(document.Text("clear", "Red"), "");
    document.Undo();
    EXPECT_EQ(document.Text("clear", "Red"), "0.5");
    document.SetValue("clear", "Green", "0.25", 0);
    EXPECT_FALSE(document.CanRedo());
}

TEST_F(DocumentFile, KeyOperationsThatCannotBeMadeChangeNothing) {
    TimelineDocument document(path_, ModuleCatalog());
    document.Read();
    document.SetTrackKey("title", "X", "0.9", 3);  // keys at 0, 2, 3
    const std::vector<TrackKey> before = document.FindTrack("title", "X")->keys;
    TrackKey far = before[0];
    far.time = 10;  // pasted 10 s after the first key: beyond the timeline's end
    const struct {
        const char* name;
        std::function<void()> edit;
    } refused[] = {
        {"a key passing another", [&] { document.MoveKeys("title", "X", {0}, 2.5, 0); }},
        {"two keys meeting", [&] { document.MoveKeys("title", "X", {1}, 1, 0); }},
        {"a key leaving the timeline", [&] { document.MoveKeys("title", "X", {2}, 5, 0); }},
        {"no such key", [&] { document.MoveKeys("title", "X", {7}, 0.1, 0); }},
        {"every key deleted", [&] { document.DeleteKeys("title", "X", {0, 1, 2}); }},
        {"texts pasted on numbers", [&] {
             TrackKey text;
             text.text = "hello";
             document.PasteKeys("title", "X", {text}, 1);
         }},
        {"a slope on a step key", [&] { document.ShapeKey("title", "X", 0, Interpolation::Step, 1.0, {}); }},
        {"a paste running off the timeline", [&] { document.PasteKeys("title", "X", {before[0], far}, 1); }},
    };
    for (const auto& c : refused) {
        EXPECT_THROW(c.edit(), EditRefused) << c.name;
        const std::vector<TrackKey>& after = document.FindTrack("title", "X")->keys;
        ASSERT_EQ(after.size(), before.size()) << c.name;
        for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].time, before[i].time) << c.name;
    }
    // A refused paste that would have made a track makes none.
    EXPECT_THROW(document.PasteKeys("title", "Y", {before[0], far}, 1), EditRefused);
    EXPECT_EQ(document.FindTrack("title", "Y"), nullptr);
    document.Undo();  // the refusals left no steps: this takes back the key at 3 s
    EXPECT_EQ(document.FindTrack("title", "X")->keys.size(), 2u);
}

// What the studio saves reads back as the document held it: times given in
// beats stay in beats, bezier keys keep their slopes (per beat, as their keys
// count), and numbers are the shortest text of the model's values.
TEST_F(DocumentFile, SavedBeatsSlopesAndNumbersReadBackAsTheyWere) {
    std::ofstream(path_, std::ios::binary) << R"([timeline]
bpm = 90   # a beat is 2/3 s
end = 20

[[effect]]
id = "clear"
effect = "Clear"
TStart = { beat = 3 }   # 2 s
TEnd = { beat = 24 }

[[track]]
target = "clear.Red"
keys = [
  { beat = 0, value = 0.1, interpolation = "bezier", out_slope = 0.05 },
  { beat = 6, value = 0.9, interpolation = "bezier", in_slope = -0.1 },
  { beat = 12, value = 0.3 },
]
)";
    TimelineDocument document(path_, ModuleCatalog());
    document.Read();
    document.SetValue("clear", "TStart", "2.2", 0);
    document.SetTrackKey("clear", "Red", "0.8", 4);     // beat 6: the value changes, the shape stays
    document.SetTrackKey("clear", "Red", "0.25", 5.5);  // a new key among keys in beats
    const char* numbers[] = {"0.1", "0.30000000000000004", "1e-7", "16777217", "-2.5e-8", "3.4e38"};
    const float times[] = {0.3f, 1.7f, 4.48f, 9.99f, 12.345678f, 19.5f};
    for (int i = 0; i < 6; ++i) document.SetTrackKey("clear", "Green", numbers[i], times[i]);
    document.Save();

    const std::string saved = Slurp(path_);
    for (const char* text : {"TStart = { beat = 3.3 }   # 2 s",
                             "{ beat = 6, value = 0.8, interpolation = \"bezier\", in_slope = -0.1 }",
                             "{ beat = 8.25, value = 0.25 }", "{ time = 4.48, value = 1e-7 }",
                             "{ time = 12.345678, value = -2.5e-8 }", "{ time = 9.99, value = 16777217 }",
                             "{ time = 19.5, value = 3.4e38 }"})
        EXPECT_NE(saved.find(text), std::string::npos) << text << " not in\n" << saved;
    TimelineDocument reread(path_, ModuleCatalog());
    reread.Read();
    EXPECT_EQ(reread.Current().instances[0].tStart, 2.2f);
    for (const char* key : {"Red", "Green"}) {
        const std::vector<TrackKey>& held = document.FindTrack("clear", key)->keys;
        const std::vector<TrackKey>& read = reread.FindTrack("clear", key)->keys;
        ASSERT_EQ(read.size(), held.size()) << key;
        for (std::size_t i = 0; i < held.size(); ++i) {
            EXPECT_EQ(read[i].time, held[i].time) << key << " " << i;
            EXPECT_EQ(read[i].number, held[i].number) << key << " " << i;
            EXPECT_EQ(read[i].interpolation, held[i].interpolation) << key << " " << i;
            EXPECT_EQ(read[i].outSlope, held[i].outSlope) << key << " " << i;
            EXPECT_EQ(read[i].inSlope, held[i].inSlope) << key << " " << i;
            EXPECT_EQ(read[i].beat.has_value(), std::string(key) == "Red") << key << " " << i;
        }
    }
}

}  // namespace
}  // namespace fxhost::studio
