// One checker of values: the same value gets the same verdict whether the
// timeline file sets it, --set sets it, the studio's panel edits it or a track
// hands it over; and the timeline-wide warnings name their place.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/model/Override.h"
#include "host/model/ParameterRules.h"
#include "host/model/ValueChecks.h"
#include "host/studio/live/TimelineDocument.h"
#include "plugin/EffectDescriptor.h"

namespace fxhost::studio {
namespace {

// The catalog is built once, on first use, from the plugin's effect table and then shared, so
// every parse, check and override in these tests sees the same effects and rules.
const EffectCatalog& ModuleCatalog() {
    static const EffectCatalog catalog(&GetNumberOfEffects, &GetEffect);
    return catalog;
}

// One instance of each effect the table sets, in a ten-second timeline.
constexpr const char* kBase = R"([timeline]
end = 10
[[effect]]
id = "clear"
effect = "Clear"
[[effect]]
id = "blur"
effect = "Blur"
[[effect]]
id = "cam"
effect = "CamReader"
[[effect]]
id = "noise"
effect = "CamNoise"
CamReader = "cam"
[[effect]]
id = "title"
effect = "TextWrite"
)";

// The timeline with `line` added to the table of instance `id`.
std::string WithLine(const std::string& id, const std::string& line) {
    std::string text = kBase;
    // The instance's table is found by its id line, and the new line goes in just before the next
    // [[effect]] header. For "title", the last table, no header follows, so the line goes at the
    // end of the text. An id absent from kBase also makes `table` npos, so its line goes at the
    // end too.
    const std::size_t table = text.find("id = \"" + id + "\"");
    const std::size_t next = text.find("[[effect]]", table);
    text.insert(next == std::string::npos ? text.size() : next, line + "\n");
    return text;
}

std::vector<std::string> Texts(const std::vector<ValueWarning>& warnings) {
    std::vector<std::string> texts;
    // Each warning is compared as the one line it prints, so the tests check the text a user sees,
    // place included.
    for (const ValueWarning& warning : warnings) texts.push_back(warning.Line());
    return texts;
}

// What each path says of one value: at most one warning, holding `verdict`.
void ExpectVerdict(const std::vector<std::string>& said, const std::string& verdict, const std::string& path) {
    SCOPED_TRACE(path);
    // An empty verdict demands no warning at all. The streamed said.front() is evaluated only when
    // the expectation fails, which is exactly when `said` is not empty.
    if (verdict.empty()) {
        EXPECT_TRUE(said.empty()) << said.front();
        return;
    }
    // ASSERT stops here, so said[0] below is never read when the count is wrong. The verdict is
    // matched as a substring, so each path may put its own place in front of it.
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(verdict), std::string::npos) << said[0];
}

TEST(ValueVerdicts, OneValueGetsOneVerdictFromTheFileSetAnEditAndATrack) {
    struct Case {
        const char* id;
        const char* key;
        const char* text;
        const char* verdict;  // empty: none
    };
    const Case cases[] = {
        {"clear", "Red", "0.5", ""},
        {"clear", "Red", "1.5", ": expected from 0 to 1 (a colour intensity)"},
        {"blur", "Alpha", "-0.25", ": expected from 0 to 1 (an opacity)"},
        {"blur", "Zoom", "lots", "\"lots\" is not a number; it reads back as 50.000000"},
        {"title", "Y", "0.2 # hi", "\"0.2 # hi\" is not a number"},
        {"clear", "Screen", "yes", "\"yes\" is neither true, false nor a number"},
        {"cam", "Hz", "0", ": expected above 0 (camera samples a second)"},
        {"cam", "Fov", "180", ": expected between 0 and 180 (an angle of view in degrees)"},
        {"noise", "TIn", "0.5", ""},
        {"title", "Text", "lots", ""},
    };
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("fx_verdicts_" + std::to_string(::getpid()) + ".toml")).string();
    // `base` is only used to look up each case's effect and the rule kind of its key; the paths
    // below each parse their own copy.
    const Timeline base = ParseTimeline(kBase, "t.toml", ModuleCatalog());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + "." + c.key + " = " + c.text);
        const EffectInfo& info = *ModuleCatalog().Find(base.Find(c.id)->effect);
        // The kind lets TomlValue write the case's text as a TOML value for that parameter. The
        // file and track paths are then fed the same value that --set and the edit receive as
        // plain text.
        const ValueKind kind = RuleOf(info, c.key).kind;

        const Timeline file =
            ParseTimeline(WithLine(c.id, std::string(c.key) + " = " + TomlValue(kind, c.text)), "t.toml", ModuleCatalog());
        ExpectVerdict(Texts(CheckTimeline(file, ModuleCatalog())), c.verdict, "the file");

        // Each case parses a fresh timeline, because ApplyOverride changes `set` in place.
        Timeline set = ParseTimeline(kBase, "t.toml", ModuleCatalog());
        ApplyOverride(set, std::string(c.id) + "." + c.key + "=" + c.text, ModuleCatalog());
        const std::vector<std::string> fromSet = Texts(CheckTimeline(set, ModuleCatalog()));
        ExpectVerdict(fromSet, c.verdict, "--set");
        if (!fromSet.empty()) {
            // rfind with position 0 is a prefix test. A value from an override is placed by
            // "--set" where a file value would name its file and line.
            EXPECT_EQ(fromSet[0].rfind("--set: warning: ", 0), 0u) << fromSet[0];
        }

        // The file is rewritten with kBase for every case, so an edit from an earlier case never
        // leaks into the next. The temporary stream is closed at the end of the statement, before
        // the document reads the file.
        std::ofstream(path, std::ios::binary) << kBase;
        TimelineDocument document(path, ModuleCatalog());
        document.Read();
        ExpectVerdict(document.SetValue(c.id, c.key, c.text, 0).warnings, c.verdict, "an edit");

        // Only keys that can be animated are tried as a track; for those, WhyNotAnimatable gives
        // empty text.
        if (WhyNotAnimatable(info, c.key).empty()) {
            const Timeline tracked = ParseTimeline(std::string(kBase) + "[[track]]\ntarget = \"" + c.id + "." + c.key +
                                                       "\"\nkeys = [{ time = 1, value = " + TomlValue(kind, c.text) +
                                                       " }]\n",
                                                   "t.toml", ModuleCatalog());
            // A number track hands over "%f": the verdict, not the text, must agree.
            std::string verdict = c.verdict;
            // The verdict is cut to start at " is ". For example, "\"lots\" is not a number; it
            // reads back as 50.000000" becomes " is not a number; it reads back as 50.000000".
            // Range verdicts such as ": expected from 0 to 1 (an opacity)" contain no " is " and
            // stay whole.
            if (verdict.find(" is ") != std::string::npos) verdict = verdict.substr(verdict.find(" is "));
            ExpectVerdict(Texts(CheckTimeline(tracked, ModuleCatalog())), verdict, "a track");
        }
    }
    std::filesystem::remove(path);
}

TEST(ValueVerdicts, TimelineWideWarningsNameTheirPlace) {
    const struct {
        const char* name;
        std::string timeline;
        const char* warning;
    } cases[] = {
        {"fade out before in", WithLine("noise", "TIn = 0.9\nTOut = 0.3"),
         "t.toml:16: warning: noise.TIn = 0.9 is not before noise.TOut = 0.3: the shake would fade out"},
        {"clipping planes", WithLine("cam", "NearPlane = 50\nFarPlane = 10"),
         "t.toml:12: warning: cam.NearPlane = 50 is not before cam.FarPlane = 10: nothing lies between"},
        {"interval outside", WithLine("title", "TStart = 12\nTEnd = 14"),
         "t.toml:16: warning: 'title' plays from 12 to 14 s, wholly outside the timeline (0 to 10 s): it never renders"},
        {"link to a Visor", std::string(kBase) + "[[effect]]\nid = \"v\"\neffect = \"Visor\"\n[[effect]]\nid = \"p\"\n"
                                                  "effect = \"CamPulse\"\nCamReader = \"v\"\n",
         "t.toml:25: warning: p.CamReader names 'v', a Visor: it takes a CamReader"},
        {"client without a camera", WithLine("cam", "Client = [\"title\"]"),
         "t.toml:12: warning: cam.Client names 'title', a TextWrite: it takes an effect that takes a Camera"},
        {"key outside", std::string(kBase) + "[[track]]\ntarget = \"clear.Red\"\nkeys = [{ time = 12, value = 1 }]\n",
         "t.toml:21: warning: clear.Red: a key at 12 s, outside the timeline (0 to 10 s)"},
        {"set and tracked", WithLine("clear", "Red = 0.5") + "[[track]]\ntarget = \"clear.Red\"\nkeys = [{ time = 1, value = 1 }]\n",
         "t.toml:6: warning: clear.Red is set here and driven by the track at line 20: the track wins"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> said = Texts(CheckTimeline(ParseTimeline(c.timeline, "t.toml", ModuleCatalog()),
                                                                   ModuleCatalog()));
        ASSERT_EQ(said.size(), 1u) << (said.empty() ? "" : said[0] + " ...");
        // This is a prefix test, so both the place and the start of the text must match exactly.
        // Counting lines of kBase plus the inserted lines gives each place. A pair of values is
        // placed at its first value: TIn at 16, NearPlane at 12. A link is placed at its own line:
        // CamReader at 25. A key is placed at its track's keys line, 21. An interval is placed at
        // the instance's [[effect]] header, title's at 16.
        EXPECT_EQ(said[0].rfind(c.warning, 0), 0u) << said[0];
    }
}

TEST(ValueVerdicts, UnknownNamesAreRefusedWithTheNameMeant) {
    const struct {
        std::string timeline;
        const char* refusal;
    } cases[] = {
        {WithLine("blur", "Zom = 3"), "t.toml:9: effect Blur has no parameter 'Zom' (did you mean 'Zoom'?)"},
        {WithLine("blur", "Colour = 3"), "t.toml:9: effect Blur has no parameter 'Colour'"},
        {std::string(kBase) + "[[effect]]\nid = \"x\"\neffect = \"Bluur\"\n", "unknown effect 'Bluur' (did you mean 'Blur'?)"},
        {std::string(kBase) + "[[track]]\ntarget = \"blurr.Zoom\"\nkeys = [{ time = 1, value = 1 }]\n",
         "track target names unknown id 'blurr' (did you mean 'blur'?)"},
    };
    for (const auto& c : cases) {
        try {
            ParseTimeline(c.timeline, "t.toml", ModuleCatalog());
            // Parsing must throw; reaching this line means the bad name was accepted.
            ADD_FAILURE() << "accepted: " << c.refusal;
        } catch (const TimelineError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
            // When the case expects no suggestion, as with 'Colour', for which Blur has nothing
            // close, the message must not offer one either.
            if (std::string(c.refusal).find("did you mean") == std::string::npos) {
                EXPECT_EQ(message.find("did you mean"), std::string::npos) << message;
            }
        }
    }
    Timeline timeline = ParseTimeline(kBase, "t.toml", ModuleCatalog());
    // The inner catch checks the whole message exactly and then rethrows, so EXPECT_THROW still
    // sees the TimelineError. An override's message starts with "--set " and the override text,
    // where a file would give its file and line.
    EXPECT_THROW(
        {
            try {
                ApplyOverride(timeline, "blur.Zom=3", ModuleCatalog());
            } catch (const TimelineError& error) {
                EXPECT_STREQ(error.what(), "--set blur.Zom=3: effect Blur has no parameter 'Zom' (did you mean 'Zoom'?)");
                throw;
            }
        },
        TimelineError);
}

}  // namespace
}  // namespace fxhost::studio
