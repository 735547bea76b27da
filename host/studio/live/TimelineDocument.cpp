#include "TimelineDocument.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/model/ParameterRules.h"
#include "host/model/Text.h"
#include "host/model/ValueChecks.h"

namespace fxhost::studio {

TimelineDocument::TimelineDocument(std::string path, const EffectCatalog& catalog)
    : path_(std::move(path)), catalog_(catalog) {}

std::vector<std::string> TimelineDocument::Read() {
    Timeline read = ReadTimeline(path_, catalog_);
    if (read.FrameCount() == 0) throw TimelineError(path_ + ":1: the timeline has no frames");
    std::vector<ValueEdit> edits = std::move(edits_);
    std::vector<Track> editedTracks;
    for (const std::string& target : trackEdits_)
        if (const std::optional<ParameterName> name = SplitParameterName(target))
            if (const Track* track = FindTrack(name->id, name->key)) editedTracks.push_back(*track);
    timeline_ = std::move(read);
    loaded_ = true;
    edits_.clear();
    trackEdits_.clear();

    std::vector<std::string> dropped;
    for (const Track& track : editedTracks) {
        const InstanceSpec* instance = timeline_.Find(track.id);
        const EffectInfo* info = instance != nullptr ? catalog_.Find(Utf8ToCp1252(instance->effect)) : nullptr;
        const std::string target = track.id + "." + track.key;
        if (info == nullptr || !info->HasParameter(Utf8ToCp1252(track.key)) || !WhyNotAnimatable(*info, track.key).empty()) {
            dropped.push_back("the edited track of " + target + " was dropped: the file has no such parameter now");
            continue;
        }
        if (Track* existing = TrackOf(track.id, track.key)) *existing = track;
        else timeline_.tracks.push_back(track);
        trackEdits_.push_back(target);
    }
    for (const ValueEdit& edit : edits) {
        const std::string target = edit.id + "." + edit.key;
        try {
            if (FindTrack(edit.id, edit.key) != nullptr)
                throw EditRefused("a track drives it in the file now");
            SetValue(edit.id, edit.key, edit.text, 0);
        } catch (const EditRefused& refused) {
            dropped.push_back("the edit " + target + " = " + edit.text + " was dropped: " + refused.what());
        }
    }
    return dropped;
}

const EffectInfo& TimelineDocument::InfoOf(const InstanceSpec& instance) const {
    const EffectInfo* info = catalog_.Find(Utf8ToCp1252(instance.effect));
    if (info == nullptr) throw EditRefused("the module has no effect " + instance.effect);
    return *info;  // the reader accepted the instance, so the catalog has it
}

InstanceSpec& TimelineDocument::InstanceOf(const std::string& id) {
    std::vector<std::string> ids;
    for (InstanceSpec& instance : timeline_.instances) {
        if (instance.id == id) return instance;
        ids.push_back(instance.id);
    }
    throw EditRefused("no instance with id '" + id + "'" + DidYouMean(id, ids));
}

const Track* TimelineDocument::FindTrack(const std::string& id, const std::string& key) const {
    for (const Track& track : timeline_.tracks)
        if (track.id == id && track.key == key) return &track;
    return nullptr;
}

Track* TimelineDocument::TrackOf(const std::string& id, const std::string& key) {
    return const_cast<Track*>(FindTrack(id, key));  // the timeline is the document's own
}

std::string TimelineDocument::Text(const std::string& id, const std::string& key) const {
    if (const InstanceSpec* instance = timeline_.Find(id))
        for (const ParameterSetting& setting : instance->parameters)
            if (setting.key == key) return setting.text;
    return {};
}

DocumentChange TimelineDocument::SetValue(const std::string& id, const std::string& key, const std::string& text,
                                          float playHead) {
    InstanceSpec& instance = InstanceOf(id);
    const EffectInfo& info = InfoOf(instance);
    if (!info.HasParameter(Utf8ToCp1252(key)))
        throw EditRefused("effect " + instance.effect + " has no parameter '" + key + "'" +
                          DidYouMean(key, ParameterNames(info)));
    const ParameterRule rule = RuleOf(info, key);
    if (rule.role == ParameterRole::Link || rule.role == ParameterRole::HostOwned)
        throw EditRefused(id + "." + key + " links instances; it is not set as text");
    if (FindTrack(id, key) != nullptr)
        return TrackChanged(id, key, id + "." + key + " follows its track: " + PutTrackKey(id, key, text, playHead));
    if (rule.role == ParameterRole::Placement) {
        const std::string refusal = SetPlacement(key, text, instance.tStart, instance.tEnd, instance.priority);
        if (!refusal.empty()) throw EditRefused(id + "." + key + ": " + refusal);
    } else {
        const auto found = std::find_if(instance.parameters.begin(), instance.parameters.end(),
                                        [&](const ParameterSetting& setting) { return setting.key == key; });
        if (found != instance.parameters.end()) found->text = text;
        else instance.parameters.push_back({key, text, {}, false, 0});
    }
    const auto same = std::find_if(edits_.begin(), edits_.end(),
                                   [&](const ValueEdit& edit) { return edit.id == id && edit.key == key; });
    if (same != edits_.end()) same->text = text;
    else edits_.push_back({id, key, text, rule.kind});
    std::vector<std::string> warnings = CheckValue(id, info, key, text);
    std::string notice = id + "." + key + " = " + text;
    if (!warnings.empty()) notice += "; warning: " + warnings.front();
    return {DocumentChange::Kind::Value, id, key, text, std::move(notice), std::move(warnings)};
}

DocumentChange TimelineDocument::SetTrackKey(const std::string& id, const std::string& key, const std::string& text,
                                             float time) {
    return TrackChanged(id, key, id + "." + key + ": " + PutTrackKey(id, key, text, time));
}

std::string TimelineDocument::PutTrackKey(const std::string& id, const std::string& key, const std::string& text,
                                          float time) {
    InstanceSpec& instance = InstanceOf(id);
    const EffectInfo& info = InfoOf(instance);
    if (!info.HasParameter(Utf8ToCp1252(key)))
        throw EditRefused("no parameter " + id + "." + key + DidYouMean(key, ParameterNames(info)));
    if (const std::string why = WhyNotAnimatable(info, key); !why.empty()) throw EditRefused(why);
    // The kind of the track: the one it has, or the parameter's.
    const Track* existing = FindTrack(id, key);
    const TrackKind kind = existing != nullptr ? existing->kind : TrackKindOf(RuleOf(info, key).kind);
    TrackKey added;
    added.time = time;
    added.interpolation = kind == TrackKind::Number ? Interpolation::Linear : Interpolation::Step;
    switch (kind) {
    case TrackKind::Number: {
        const double number = std::strtod(text.c_str(), nullptr);
        if (!TextFitsKind(ValueKind::Number, text) || std::fabs(number) > FLT_MAX)
            throw EditRefused(id + "." + key + "'s track holds numbers; '" + text + "' is not one");
        added.number = number;
        break;
    }
    case TrackKind::Boolean:
        if (!TextFitsKind(ValueKind::Truth, text))
            throw EditRefused(id + "." + key + "'s track holds true / false; '" + text + "' is not one");
        added.number = text == "true" ? 1 : text == "false" ? 0 : (std::strtol(text.c_str(), nullptr, 10) != 0);
        break;
    case TrackKind::Text: added.text = text; break;
    }
    if (Track* track = TrackOf(id, key)) track->SetKey(added);
    else timeline_.tracks.push_back({id, key, kind, {added}, 0});
    return Printf("key at %.3f s", static_cast<double>(added.time));
}

DocumentChange TimelineDocument::RemoveTrackKey(const std::string& id, const std::string& key, float time,
                                                double within) {
    Track* track = TrackOf(id, key);
    if (track == nullptr) throw EditRefused(id + "." + key + " has no track");
    if (track->keys.size() == 1 && std::fabs(track->keys[0].time - time) <= within)
        throw EditRefused(id + "." + key + ": a track keeps its last key (remove the [[track]] in the file)");
    if (!track->RemoveKeyNear(time, within))
        throw EditRefused(Printf("%s.%s has no key at %.3f s", id.c_str(), key.c_str(), static_cast<double>(time)));
    return TrackChanged(id, key, Printf("%s.%s: key at %.3f s removed", id.c_str(), key.c_str(), static_cast<double>(time)));
}

DocumentChange TimelineDocument::TrackChanged(const std::string& id, const std::string& key, std::string notice) {
    const std::string target = id + "." + key;
    if (std::find(trackEdits_.begin(), trackEdits_.end(), target) == trackEdits_.end()) trackEdits_.push_back(target);
    return {DocumentChange::Kind::Tracks, id, key, {}, std::move(notice), {}};
}

std::string TimelineDocument::Save() {
    if (edits_.empty() && trackEdits_.empty()) return "nothing to save";
    std::vector<const Track*> tracks;
    for (const std::string& target : trackEdits_)
        if (const std::optional<ParameterName> name = SplitParameterName(target))
            if (const Track* track = FindTrack(name->id, name->key)) tracks.push_back(track);
    std::ifstream in(path_, std::ios::binary);
    if (!in) throw TimelineError(path_ + ": cannot open the timeline file");
    std::ostringstream text;
    text << in.rdbuf();
    const std::string saved = ApplyEdits(text.str(), path_, edits_, tracks);
    // Written beside and renamed: the file is never seen half written.
    const std::string temporary = path_ + ".saving";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << saved;
        if (!out.flush()) throw TimelineError(temporary + ": cannot write");
    }
    std::filesystem::rename(temporary, path_);
    const std::string notice = Printf("saved %zu value%s and %zu track%s to %s", edits_.size(),
                                      edits_.size() == 1 ? "" : "s", tracks.size(), tracks.size() == 1 ? "" : "s",
                                      path_.c_str());
    edits_.clear();
    trackEdits_.clear();
    return notice;
}

}  // namespace fxhost::studio
