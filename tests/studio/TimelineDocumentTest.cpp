// The studio's document against the module's own catalog: every value it
// saves is read again as the same text, and a value that a track drives is
// edited through its track, whether it comes from the panel or from --set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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

}  // namespace
}  // namespace fxhost::studio
