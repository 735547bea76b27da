/*
 * Produces the warnings about a timeline's values. CheckTimeline walks the instances in file
 * order: for each one it checks the play interval, sends every non-object setting through
 * CheckValue, then runs CheckPairs and CheckLinks. After all instances, CheckTracks checks each
 * track's key times and handed-over values. CheckValue is the shared verdict: RuleOf gives a
 * parameter's kind and range, a text of the wrong kind gets one warning naming what it reads back
 * as, and a number outside the expected range gets another. Effects are looked up with their names
 * converted by Utf8ToCp1252, and instances whose effect the catalog lacks are skipped.
 */
#include "ValueChecks.h"

#include <algorithm>
#include <cstdlib>

#include "ParameterRules.h"
#include "common/EditDistance.h"
#include "Text.h"

namespace fxhost {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The text a setting hands over, or what a new instance reads back when the
// timeline does not set it.
std::string TextOf(const InstanceSpec& instance, const EffectInfo& effect, const std::string& key) {
    // Object settings hold links, not values, so they are passed over. An unset parameter falls
    // back to ReadBackOf.
    for (const ParameterSetting& setting : instance.parameters)
        if (setting.key == key && !setting.object) return setting.text;
    return ReadBackOf(effect, key);
}

// Where a setting came from.
std::string Place(const Timeline& timeline, int line, bool fromCommandLine) {
    // Command-line settings are placed as "--set", others as "source:line".
    return fromCommandLine ? std::string("--set") : timeline.source + ":" + std::to_string(line);
}

// The line of `key`'s setting in `instance`, else the instance's own.
const ParameterSetting* SettingOf(const InstanceSpec& instance, const std::string& key) {
    // Returns the first setting with this key, object or not. It is null when the key is unset,
    // and callers then fall back to the instance's line.
    for (const ParameterSetting& setting : instance.parameters)
        if (setting.key == key) return &setting;
    return nullptr;
}

void CheckPairs(const Timeline& timeline, const InstanceSpec& instance, const EffectInfo& effect,
                std::vector<ValueWarning>& warnings) {
    // One ordered pair of an effect's parameters: `first` must be below `second`, or equal when
    // `equalAllowed` is set; `why` ends the warning.
    struct Pair {
        const char* effect;
        const char* first;
        const char* second;
        bool equalAllowed;
        const char* why;
    };
    static constexpr Pair kPairs[] = {
        {"CamNoise", "TIn", "TOut", true, "the shake would fade out before it has faded in"},
        {"CamReader", "NearPlane", "FarPlane", false, "nothing lies between the clipping planes"},
    };
    for (const Pair& pair : kPairs) {
        if (effect.name != pair.effect) continue;
        const std::string first = TextOf(instance, effect, pair.first), second = TextOf(instance, effect, pair.second);
        // The pair is compared only when both texts read as numbers.
        if (!TextFitsKind(ValueKind::Number, first) || !TextFitsKind(ValueKind::Number, second)) continue;
        const double a = std::strtod(first.c_str(), nullptr), b = std::strtod(second.c_str(), nullptr);
        // With CamNoise TIn = 2 and TOut = 2 nothing is said, since equal is allowed; CamReader
        // NearPlane = 10 and FarPlane = 10 draw a warning.
        if (a < b || (pair.equalAllowed && a == b)) continue;
        // The warning sits at the first parameter's setting, else the second's, else the
        // instance's line when both values are read-back defaults.
        const ParameterSetting* setting = SettingOf(instance, pair.first);
        if (setting == nullptr) setting = SettingOf(instance, pair.second);
        warnings.push_back({Place(timeline, setting != nullptr ? setting->line : instance.line,
                                  setting != nullptr && setting->fromCommandLine),
                            instance.id + "." + pair.first + " = " + first + " is not before " + instance.id + "." +
                                pair.second + " = " + second + ": " + pair.why});
    }
}

void CheckLinks(const Timeline& timeline, const EffectCatalog& catalog, const InstanceSpec& instance,
                std::vector<ValueWarning>& warnings) {
    for (const ParameterSetting& setting : instance.parameters) {
        if (!setting.object) continue;
        for (const std::string& id : setting.references) {
            const InstanceSpec* target = timeline.Find(id);
            // A link to an unknown id, or to an instance whose effect is not in the catalog, is
            // skipped here.
            const EffectInfo* info = target != nullptr ? catalog.Find(Utf8ToCp1252(target->effect)) : nullptr;
            if (info == nullptr || LinkMayName(setting.key, *info)) continue;
            warnings.push_back({Place(timeline, setting.line, setting.fromCommandLine),
                                instance.id + "." + setting.key + " names '" + id + "', a " + target->effect +
                                    ": it takes " + LinkTargetPhrase(setting.key)});
        }
    }
}

void CheckTracks(const Timeline& timeline, const EffectCatalog& catalog, std::vector<ValueWarning>& warnings) {
    for (const Track& track : timeline.tracks) {
        const InstanceSpec* instance = timeline.Find(track.id);
        const EffectInfo* info = instance != nullptr ? catalog.Find(Utf8ToCp1252(instance->effect)) : nullptr;
        if (info == nullptr) continue;
        const std::string target = track.id + "." + track.key;
        bool valueSaid = false;  // one value warning a track: its first key that draws one
        for (const TrackKey& key : track.keys) {
            // Placed at the key's own line when it has one, else at the track's line.
            const std::string where = timeline.source + ":" + std::to_string(key.line > 0 ? key.line : track.line);
            // The timeline's start and end themselves are inside; only times beyond them are
            // warned about.
            if (key.time < timeline.start || key.time > timeline.end)
                warnings.push_back({where, Printf("%s: a key at %g s, outside the timeline (%g to %g s)", target.c_str(),
                                                  key.time, timeline.start, timeline.end)});
            // What the track hands over is checked as the same text set in the table.
            char buffer[kTrackTextSize];
            // At a key's own time KeyAt returns that key, so this is the value the track hands
            // over at that key.
            const std::string text(track.TextAt(key.time, buffer));
            // After the first key that draws a value warning, later keys are checked only for
            // their times.
            if (valueSaid) continue;
            for (std::string& warning : CheckValue(track.id, *info, track.key, text)) {
                warnings.push_back({where, "the track hands over " + std::move(warning)});
                valueSaid = true;
            }
        }
        // A plain setting of the same parameter is reported at the setting's place, since the
        // track overrides it.
        if (const ParameterSetting* setting = SettingOf(*instance, track.key); setting != nullptr && !setting->object)
            warnings.push_back({Place(timeline, setting->line, setting->fromCommandLine),
                                target + " is set here and driven by the track at line " + std::to_string(track.line) +
                                    ": the track wins"});
    }
}

}  // namespace

std::vector<std::string> CheckValue(const std::string& id, const EffectInfo& effect, const std::string& key,
                                    const std::string& text) {
    std::vector<std::string> said;
    const ParameterRule rule = RuleOf(effect, key);
    // Only parameters whose role is Value are checked; any other role gets no warnings.
    if (rule.role != ParameterRole::Value) return said;
    const std::string name = id + "." + key + " = " + Quoted(text);
    // A wrong kind returns at once: a text that is not a number has no range to test.
    if (!TextFitsKind(rule.kind, text)) {
        said.push_back(name + (rule.kind == ValueKind::Truth ? " is neither true, false nor a number"
                                                              : std::string(" is not ") + KindPhrase(rule.kind)) +
                       "; it reads back as " + ReadBackOf(effect, key));
        return said;
    }
    // Range checks apply only to Number parameters that have an expected range.
    if (rule.expected != nullptr && rule.kind == ValueKind::Number) {
        const double value = std::strtod(text.c_str(), nullptr);
        if (!rule.expected->Contains(value))
            said.push_back(id + "." + key + " = " + text + ": expected " + rule.expected->Phrase() + " (" +
                           rule.expected->what + ")");
    }
    return said;
}

std::vector<ValueWarning> CheckTimeline(const Timeline& timeline, const EffectCatalog& catalog) {
    std::vector<ValueWarning> warnings;
    for (const InstanceSpec& instance : timeline.instances) {
        const EffectInfo* info = catalog.Find(Utf8ToCp1252(instance.effect));
        if (info == nullptr) continue;  // the reader refuses it
        // Touching an edge counts as outside: on a 0 to 10 s timeline, an instance playing from 10
        // to 12 s is warned about.
        if (instance.tEnd <= timeline.start || instance.tStart >= timeline.end)
            warnings.push_back({Place(timeline, instance.line, false),
                                Printf("'%s' plays from %g to %g s, wholly outside the timeline (%g to %g s): it never "
                                       "renders",
                                       instance.id.c_str(), static_cast<double>(instance.tStart),
                                       static_cast<double>(instance.tEnd), timeline.start, timeline.end)});
        for (const ParameterSetting& setting : instance.parameters)
            if (!setting.object)
                for (std::string& text : CheckValue(instance.id, *info, setting.key, setting.text))
                    warnings.push_back({Place(timeline, setting.line, setting.fromCommandLine), std::move(text)});
        CheckPairs(timeline, instance, *info, warnings);
        CheckLinks(timeline, catalog, instance, warnings);
    }
    CheckTracks(timeline, catalog, warnings);
    return warnings;
}

// Keeps the candidate with the smallest edit distance; on a tie, the earlier name wins.
std::string DidYouMean(const std::string& name, const std::vector<std::string>& names) {
    const std::string* best = nullptr;
    std::size_t bestDistance = 0;
    for (const std::string& candidate : names) {
        const std::size_t distance = fxcommon::EditDistance(name, candidate, true);
        if (best == nullptr || distance < bestDistance) {
            best = &candidate;
            bestDistance = distance;
        }
    }
    // Within a third of the name's letters (at least one): a typo, not another word.
    const std::size_t allowed = std::max<std::size_t>(1, name.size() / 3);
    // Empty `names`, or no candidate close enough, gives an empty string.
    if (best == nullptr || bestDistance > allowed) return {};
    return " (did you mean '" + *best + "'?)";
}

std::vector<std::string> InstanceIds(const Timeline& timeline) {
    std::vector<std::string> ids;
    for (const InstanceSpec& instance : timeline.instances) ids.push_back(instance.id);
    return ids;
}

std::vector<std::string> ParameterNames(const EffectInfo& effect) {
    std::vector<std::string> names;
    for (const ParameterInfo& parameter : effect.parameters) {
        // Catalog names are converted to UTF-8; a name that appears again is dropped, keeping its
        // first place.
        std::string name = Cp1252ToUtf8(parameter.name);
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
    return names;
}

}  // namespace fxhost
