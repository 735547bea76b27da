/*
 * Splits an ID.KEY=VALUE text and applies it to a timeline read from a file. ParseAssignment cuts
 * at the first '=' and leaves the ID.KEY split to SplitParameterName. ApplyOverride checks the
 * instance and key against the catalog and the parameter rules. It then routes placement keys into
 * the instance's own fields, turns link values into id lists, drops a track of the same parameter,
 * and writes the setting over an existing one or after the others.
 */
#include "Override.h"

#include <algorithm>
#include <sstream>

#include "ParameterRules.h"
#include "Text.h"
#include "ValueChecks.h"

namespace fxhost {

// Only the first '=' splits, so "a.Text=x=y" gives the value "x=y"; an empty value is kept as an
// empty string.
std::optional<Assignment> ParseAssignment(std::string_view text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    std::optional<ParameterName> name = SplitParameterName(text.substr(0, equals));
    if (!name) return std::nullopt;
    return Assignment{std::move(*name), std::string(text.substr(equals + 1))};
}

std::string ApplyOverride(Timeline& timeline, const std::string& assignment, const EffectCatalog& catalog) {
    // refuse throws, so each call ends the function, and the lines after a check may use parsed,
    // instance and info as non-null.
    const auto refuse = [&](const std::string& reason) -> void {
        throw TimelineError("--set " + assignment + ": " + reason);
    };
    const std::optional<Assignment> parsed = ParseAssignment(assignment);
    if (!parsed) refuse("expected ID.KEY=VALUE");
    const std::string& id = parsed->name.id;
    const std::string& key = parsed->name.key;
    const std::string& value = parsed->value;
    InstanceSpec* instance = timeline.Find(id);
    if (instance == nullptr) refuse("no instance with id '" + id + "'" + DidYouMean(id, InstanceIds(timeline)));
    // The catalog keeps names in Windows-1252 and the timeline in UTF-8, hence the conversions
    // before Find and HasParameter.
    const EffectInfo* info = catalog.Find(Utf8ToCp1252(instance->effect));
    if (info == nullptr || !info->HasParameter(Utf8ToCp1252(key)))
        refuse("effect " + instance->effect + " has no parameter '" + key + "'" +
               (info != nullptr ? DidYouMean(key, ParameterNames(*info)) : std::string()));
    const ParameterRule rule = RuleOf(*info, key);
    if (rule.role == ParameterRole::HostOwned) refuse(WhyHostOwned(key));

    // TStart, TEnd and Priority are not handed to the module: SetPlacement writes them into the
    // instance and answers a non-empty reason when the value does not take. This returns before
    // the track search below.
    if (rule.role == ParameterRole::Placement) {
        const std::string refusal = SetPlacement(key, value, instance->tStart, instance->tEnd, instance->priority);
        if (!refusal.empty()) refuse(refusal);
        return {};
    }
    // The setting starts as text. For a Link, the text is cleared and the ids parsed below fill
    // references. Its line starts at 0.
    ParameterSetting setting{key, value, {}, rule.role == ParameterRole::Link, 0, true};
    if (setting.object) {
        setting.text.clear();
        std::stringstream list(value);
        // Each comma-separated id must be an instance of the timeline: "a,b" gives two references,
        // and an empty value gives none.
        for (std::string ref; std::getline(list, ref, ',');) {
            if (timeline.Find(ref) == nullptr) refuse("unknown id '" + ref + "'");
            setting.references.push_back(ref);
        }
        // Only a list link (Client) may name more or fewer than one id.
        if (setting.references.size() != 1 && !rule.list) refuse(key + " names one instance");
    }
    // The command line wins over a track of the same parameter, and says so.
    std::string note;
    // find_if stops at the first match, so one track of this id and key is removed.
    const auto track = std::find_if(timeline.tracks.begin(), timeline.tracks.end(),
                                    [&](const Track& t) { return t.id == id && t.key == key; });
    if (track != timeline.tracks.end()) {
        note = "--set " + assignment + ": replaces the track of " + id + "." + key + " (" + timeline.source + ":" +
               std::to_string(track->line) + ")";
        timeline.tracks.erase(track);
    }
    for (auto& parameter : instance->parameters)
        if (parameter.key == key) {
            setting.line = parameter.line;
            parameter = setting;
            return note;
        }
    instance->parameters.push_back(setting);
    return note;
}

}  // namespace fxhost
