/*
 * Keeps an editable copy of a timeline file (timeline_) next to the file as last read or saved
 * (file_). It records which parameter values (edits_) and which tracks (trackEdits_) differ from
 * the file, so that Save writes only those. Each public edit runs inside Undoable, which snapshots
 * the timeline and both edit lists, puts all of them back if the edit throws, and otherwise pushes
 * the snapshot onto the undo stack. Track edits end in TrackChanged, which drops slopes that no
 * longer shape a segment and marks the track. Undo and Redo swap whole snapshots and then rebuild
 * both edit lists by comparing against file_ in EditsFromFile.
 */
#include "TimelineDocument.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "common/OutputFile.h"
#include "host/model/ParameterRules.h"
#include "host/model/Text.h"
#include "host/model/ValueChecks.h"

namespace fxhost::studio {

namespace {

// Whether two keys are the same in everything a file holds of them.
bool SameKey(const TrackKey& a, const TrackKey& b) {
    // Key::line is not compared, so a key that sits on another line of the file still counts as
    // the same key.
    return a.time == b.time && a.number == b.number && a.text == b.text && a.interpolation == b.interpolation &&
           a.beat == b.beat && a.outSlope == b.outSlope && a.inSlope == b.inSlope;
}

bool SameKeys(const Track& a, const Track& b) {
    // Both ranges are passed, so tracks with different numbers of keys compare unequal.
    return a.kind == b.kind && std::equal(a.keys.begin(), a.keys.end(), b.keys.begin(), b.keys.end(), SameKey);
}

// The slopes of key `index` shaped as `mode`: an out slope shapes the
// segment the key starts, so only a bezier key holds one; an in slope the
// segment before it, so only a key after a bezier key does.
void SetSlopes(std::vector<TrackKey>& keys, std::size_t index, Interpolation mode, std::optional<double> outSlope,
               std::optional<double> inSlope) {
    // Checked against the mode being set, not the key's present mode: ShapeKey assigns the mode
    // only after this call.
    if (outSlope && mode != Interpolation::Bezier) throw EditRefused("an out slope is for bezier keys");
    if (inSlope && (index == 0 || keys[index - 1].interpolation != Interpolation::Bezier))
        throw EditRefused("an in slope needs a bezier key before it");
    // A slope that is not given is cleared, so shaping a key always replaces both of its slopes.
    keys[index].outSlope = outSlope;
    keys[index].inSlope = inSlope;
}

// Slopes that no longer shape a segment (their key or the one before stopped
// being bezier, moved or went) are dropped, as the file could not hold them.
void DropIdleSlopes(Track& track) {
    // For keys [Bezier, Linear, Linear], key 1 keeps its in slope but loses any out slope, and key
    // 2 loses its in slope. Key 0 never keeps an in slope.
    for (std::size_t i = 0; i < track.keys.size(); ++i) {
        TrackKey& key = track.keys[i];
        if (key.interpolation != Interpolation::Bezier) key.outSlope.reset();
        if (i == 0 || track.keys[i - 1].interpolation != Interpolation::Bezier) key.inSlope.reset();
    }
}

// Keys at these indices of `track`, each once, ascending; refused when one is out of range.
std::vector<std::size_t> Chosen(const Track& track, std::vector<std::size_t> indices) {
    // Sorting and removing duplicates turns {3, 1, 3} into {1, 3}. After sorting, only the last
    // index needs the range check.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    if (indices.empty()) throw EditRefused("no key chosen");
    if (indices.back() >= track.keys.size())
        throw EditRefused(Printf("%s.%s has no key %zu", track.id.c_str(), track.key.c_str(), indices.back() + 1));
    return indices;
}

}  // namespace

TimelineDocument::TimelineDocument(std::string path, const EffectCatalog& catalog)
    : path_(std::move(path)), catalog_(catalog) {}

// Reloads the file and re-applies the unsaved edits on top of it, returning one line for each edit
// that no longer fits. The file must have frames. Only a reload, not the first read, becomes an
// undo step.
std::vector<std::string> TimelineDocument::Read() {
    Timeline read = ReadTimeline(path_, catalog_);
    if (read.FrameCount() == 0) throw TimelineError(path_ + ":1: the timeline has no frames");
    if (loaded_) Remember(timeline_);  // a reload is a step that can be undone
    file_ = read;
    // The pending edits and copies of the edited tracks are taken before timeline_ is replaced,
    // because FindTrack searches timeline_.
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
        const std::string target = track.id + "." + track.key;
        try {
            // Used only as a check: it throws when the instance, the parameter or its
            // animatability is gone from the reloaded file.
            AnimatableInfo(track.id, track.key);
        } catch (const EditRefused&) {
            dropped.push_back("the edited track of " + target + " was dropped: the file has no such parameter now");
            continue;
        }
        // The edited track replaces the file's track, or is added if the file no longer has one.
        if (Track* existing = TrackOf(track.id, track.key)) *existing = track;
        else timeline_.tracks.push_back(track);
        trackEdits_.push_back(target);
    }
    // Each accepted value goes back into edits_ (cleared above) through ApplyValue, with a play
    // head of 0.
    for (const ValueEdit& edit : edits) {
        const std::string target = edit.id + "." + edit.key;
        try {
            // Thrown inside the try so that it is reported as dropped, like any other refusal.
            if (FindTrack(edit.id, edit.key) != nullptr)
                throw EditRefused("a track drives it in the file now");
            ApplyValue(edit.id, edit.key, edit.text, 0);
        } catch (const EditRefused& refused) {
            dropped.push_back("the edit " + target + " = " + edit.text + " was dropped: " + refused.what());
        }
    }
    return dropped;
}

const EffectInfo& TimelineDocument::InfoOf(const InstanceSpec& instance) const {
    // Catalog names are looked up in CP-1252, and the document's text is converted from UTF-8 for
    // that.
    const EffectInfo* info = catalog_.Find(Utf8ToCp1252(instance.effect));
    if (info == nullptr) throw EditRefused("the module has no effect " + instance.effect);
    return *info;  // the reader accepted the instance, so the catalog has it
}

InstanceSpec& TimelineDocument::InstanceOf(const std::string& id) {
    if (InstanceSpec* instance = timeline_.Find(id)) return *instance;
    throw EditRefused("no instance with id '" + id + "'" + DidYouMean(id, InstanceIds(timeline_)));
}

const EffectInfo& TimelineDocument::AnimatableInfo(const std::string& id, const std::string& key) {
    const EffectInfo& info = InfoOf(InstanceOf(id));
    if (!info.HasParameter(Utf8ToCp1252(key)))
        throw EditRefused("no parameter " + id + "." + key + DidYouMean(key, ParameterNames(info)));
    if (const std::string why = WhyNotAnimatable(info, key); !why.empty()) throw EditRefused(why);
    return info;
}

const Track* TimelineDocument::FindTrack(const std::string& id, const std::string& key) const {
    for (const Track& track : timeline_.tracks)
        if (track.id == id && track.key == key) return &track;
    return nullptr;
}

Track* TimelineDocument::TrackOf(const std::string& id, const std::string& key) {
    return const_cast<Track*>(FindTrack(id, key));  // the timeline is the document's own
}

// Returns an empty string when there is no such instance or the instance has no setting for the
// key.
std::string TimelineDocument::Text(const std::string& id, const std::string& key) const {
    if (const InstanceSpec* instance = timeline_.Find(id))
        for (const ParameterSetting& setting : instance->parameters)
            if (setting.key == key) return setting.text;
    return {};
}

DocumentChange TimelineDocument::SetValue(const std::string& id, const std::string& key, const std::string& text,
                                          float playHead) {
    // Inside Undoable, so a refusal leaves the document as it was.
    return Undoable([&] { return ApplyValue(id, key, text, playHead); });
}

// Checks, in order, that the parameter exists and that it takes text. A parameter driven by a
// track gets a key at playHead instead of a value. A placement key goes to tStart, tEnd or
// priority through SetPlacement, which returns refusal text. Any other parameter has its setting
// replaced or appended.
DocumentChange TimelineDocument::ApplyValue(const std::string& id, const std::string& key, const std::string& text,
                                            float playHead) {
    InstanceSpec& instance = InstanceOf(id);
    const EffectInfo& info = InfoOf(instance);
    if (!info.HasParameter(Utf8ToCp1252(key)))
        throw EditRefused("effect " + instance.effect + " has no parameter '" + key + "'" +
                          DidYouMean(key, ParameterNames(info)));
    const ParameterRule rule = RuleOf(info, key);
    if (!TakesText(rule.role))
        throw EditRefused(id + "." + key + " links instances; it is not set as text");
    // Returns before edits_ is touched, so a track-driven parameter is recorded only in
    // trackEdits_.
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
    // A repeated edit of one id.key replaces the earlier text, so edits_ holds each parameter
    // once.
    if (same != edits_.end()) same->text = text;
    else edits_.push_back({id, key, text, rule.kind});
    // Warnings never refuse the value. The notice shows only the first, and the change carries all
    // of them.
    std::vector<std::string> warnings = CheckValue(id, info, key, text);
    std::string notice = id + "." + key + " = " + text;
    if (!warnings.empty()) notice += "; warning: " + warnings.front();
    return {DocumentChange::Kind::Value, id, key, text, std::move(notice), std::move(warnings)};
}

DocumentChange TimelineDocument::SetTrackKey(const std::string& id, const std::string& key, const std::string& text,
                                             float time) {
    return Undoable([&] { return TrackChanged(id, key, id + "." + key + ": " + PutTrackKey(id, key, text, time)); });
}

std::string TimelineDocument::PutTrackKey(const std::string& id, const std::string& key, const std::string& text,
                                          float time) {
    // Refuses a parameter that cannot be animated before anything is changed.
    const EffectInfo& info = AnimatableInfo(id, key);
    // The kind of the track: the one it has, or the parameter's.
    const Track* existing = FindTrack(id, key);
    // An existing track's kind wins over the kind of the parameter's rule.
    const TrackKind kind = existing != nullptr ? existing->kind : TrackKindOf(RuleOf(info, key).kind);
    TrackKey added;
    added.time = time;
    // A new key starts linear on a number track and stepped otherwise.
    added.interpolation = kind == TrackKind::Number ? Interpolation::Linear : Interpolation::Step;
    switch (kind) {
    case TrackKind::Number: {
        // The number is used only after TextFitsKind accepts the text. The FLT_MAX test refuses
        // values a 32-bit float cannot hold, such as "1e39".
        const double number = std::strtod(text.c_str(), nullptr);
        if (!TextFitsKind(ValueKind::Number, text) || std::fabs(number) > FLT_MAX)
            throw EditRefused(id + "." + key + "'s track holds numbers; '" + text + "' is not one");
        added.number = number;
        break;
    }
    case TrackKind::Boolean:
        if (!TextFitsKind(ValueKind::Truth, text))
            throw EditRefused(id + "." + key + "'s track holds true / false; '" + text + "' is not one");
        // "true" gives 1 and "false" gives 0. Other accepted text is read as an integer, so "2"
        // gives 1 and "0" gives 0.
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
    return Undoable([&] { return RemoveKeyNow(id, key, time, within); });
}

DocumentChange TimelineDocument::RemoveKeyNow(const std::string& id, const std::string& key, float time,
                                              double within) {
    Track* track = TrackOf(id, key);
    if (track == nullptr) throw EditRefused(id + "." + key + " has no track");
    // Refused only when the single key lies within reach of time. With a lone key at 2.0, a time
    // of 2.01 and within 0.05, this refuses.
    if (track->keys.size() == 1 && std::fabs(track->keys[0].time - time) <= within)
        throw EditRefused(id + "." + key + ": a track keeps its last key (remove the [[track]] in the file)");
    if (!track->RemoveKeyNear(time, within))
        throw EditRefused(Printf("%s.%s has no key at %.3f s", id.c_str(), key.c_str(), static_cast<double>(time)));
    return TrackChanged(id, key, Printf("%s.%s: key at %.3f s removed", id.c_str(), key.c_str(), static_cast<double>(time)));
}

DocumentChange TimelineDocument::TrackChanged(const std::string& id, const std::string& key, std::string notice) {
    // TrackOf finds nothing once a track has been removed, and then only the marking below is
    // done.
    if (Track* track = TrackOf(id, key)) DropIdleSlopes(*track);
    const std::string target = id + "." + key;
    // Each target is listed once, however often it is edited.
    if (std::find(trackEdits_.begin(), trackEdits_.end(), target) == trackEdits_.end()) trackEdits_.push_back(target);
    return {DocumentChange::Kind::Tracks, id, key, {}, std::move(notice), {}};
}

std::string TimelineDocument::Save() {
    // Returns a notice and leaves the file alone when nothing differs.
    if (edits_.empty() && trackEdits_.empty()) return "nothing to save";
    std::vector<const Track*> tracks;
    // A target whose track is no longer in timeline_ is skipped, so it is written nowhere and not
    // counted in the notice.
    for (const std::string& target : trackEdits_)
        if (const std::optional<ParameterName> name = SplitParameterName(target))
            if (const Track* track = FindTrack(name->id, name->key)) tracks.push_back(track);
    // The file is read again as text, and the edits are applied to that text.
    const std::string saved = ApplyEdits(ReadTimelineText(path_), path_, edits_, tracks);
    // Written beside and renamed: the file is never seen half written.
    if (!WriteWholeFile(path_, saved.data(), saved.size())) throw TimelineError(path_ + ": cannot write");
    const std::string notice = Printf("saved %zu value%s and %zu track%s to %s", edits_.size(),
                                      edits_.size() == 1 ? "" : "s", tracks.size(), tracks.size() == 1 ? "" : "s",
                                      path_.c_str());
    edits_.clear();
    trackEdits_.clear();
    // From now on the saved state is what EditsFromFile compares against. The undo stack stays.
    file_ = timeline_;
    return notice;
}

}  // namespace fxhost::studio

namespace fxhost::studio {

// Copies of the timeline and both edit lists are taken before the edit. If it throws, all three
// are restored and the exception is passed on. The snapshot becomes an undo step only when the
// edit succeeds.
DocumentChange TimelineDocument::Undoable(const std::function<DocumentChange()>& edit) {
    Timeline before = timeline_;
    std::vector<ValueEdit> edits = edits_;
    std::vector<std::string> trackEdits = trackEdits_;
    DocumentChange change;
    try {
        change = edit();
    } catch (...) {  // an edit may refuse halfway (a paste, key by key)
        timeline_ = std::move(before);
        edits_ = std::move(edits);
        trackEdits_ = std::move(trackEdits);
        throw;
    }
    // Through Remember, so any successful edit also empties the redo stack.
    Remember(std::move(before));
    return change;
}

void TimelineDocument::Remember(Timeline before) {
    // With more than 500 steps, the oldest is dropped.
    constexpr std::size_t kMaxSteps = 500;
    undo_.push_back(std::move(before));
    if (undo_.size() > kMaxSteps) undo_.erase(undo_.begin());
    redo_.clear();
}

// Edits of keys are refused on a parameter that has no track.
Track& TimelineDocument::EditableTrack(const std::string& id, const std::string& key) {
    Track* track = TrackOf(id, key);
    if (track == nullptr) throw EditRefused(id + "." + key + " has no track");
    return *track;
}

// Rebuilds both edit lists from scratch by comparing timeline_ with file_, instance by instance
// and track by track, so an undo or redo saves exactly what now differs from the file.
void TimelineDocument::EditsFromFile() {
    edits_.clear();
    trackEdits_.clear();
    for (const InstanceSpec& instance : timeline_.instances) {
        const InstanceSpec* inFile = file_.Find(instance.id);
        if (inFile == nullptr) continue;  // edits neither add nor remove instances
        const EffectInfo& info = InfoOf(instance);
        const std::pair<const char*, std::pair<float, float>> placements[] = {
            {"TStart", {instance.tStart, inFile->tStart}},
            {"TEnd", {instance.tEnd, inFile->tEnd}},
            {"Priority", {instance.priority, inFile->priority}}};
        for (const auto& [key, values] : placements)
            if (values.first != values.second)
                edits_.push_back({instance.id, key, Printf("%.9g", static_cast<double>(values.first)), ValueKind::Number});
        for (const ParameterSetting& setting : instance.parameters) {
            // Settings flagged object are skipped on both sides of the comparison.
            if (setting.object) continue;
            const auto same = std::find_if(inFile->parameters.begin(), inFile->parameters.end(),
                                           [&](const ParameterSetting& other) { return other.key == setting.key; });
            // A setting that is new here, or whose text differs from the file, becomes an edit.
            if (same == inFile->parameters.end() || same->text != setting.text)
                edits_.push_back({instance.id, setting.key, setting.text, RuleOf(info, setting.key).kind});
        }
        // Set in the file, not here (an edit that added it was undone): the
        // effect reads what it has when nothing is set, which saving writes.
        for (const ParameterSetting& setting : inFile->parameters) {
            if (setting.object || std::any_of(instance.parameters.begin(), instance.parameters.end(),
                                              [&](const ParameterSetting& other) { return other.key == setting.key; }))
                continue;
            edits_.push_back({instance.id, setting.key, ReadBackOf(info, setting.key), RuleOf(info, setting.key).kind});
        }
    }
    // A track counts as edited when the file lacks it or when its keys differ in anything SameKeys
    // compares.
    for (const Track& track : timeline_.tracks) {
        const auto same = std::find_if(file_.tracks.begin(), file_.tracks.end(), [&](const Track& other) {
            return other.id == track.id && other.key == track.key;
        });
        if (same == file_.tracks.end() || !SameKeys(*same, track)) trackEdits_.push_back(track.id + "." + track.key);
    }
}

DocumentChange TimelineDocument::Undo() {
    if (undo_.empty()) throw EditRefused("nothing to undo");
    // The present timeline goes to redo and the last snapshot becomes current. The redo stack is
    // not cleared here.
    redo_.push_back(std::move(timeline_));
    timeline_ = std::move(undo_.back());
    undo_.pop_back();
    EditsFromFile();
    return {DocumentChange::Kind::Tracks, {}, {}, {}, "undone", {}};
}

DocumentChange TimelineDocument::Redo() {
    if (redo_.empty()) throw EditRefused("nothing to redo");
    // The mirror of Undo: the present timeline goes back to the undo stack.
    undo_.push_back(std::move(timeline_));
    timeline_ = std::move(redo_.back());
    redo_.pop_back();
    EditsFromFile();
    return {DocumentChange::Kind::Tracks, {}, {}, {}, "redone", {}};
}

DocumentChange TimelineDocument::MoveKeys(const std::string& id, const std::string& key,
                                          const std::vector<std::size_t>& indices, double seconds, double value) {
    // Works on a copy of the keys, so a refusal halfway through leaves the track's keys unchanged.
    return Undoable([&] {
        Track& track = EditableTrack(id, key);
        const std::vector<std::size_t> chosen = Chosen(track, indices);
        std::vector<TrackKey> keys = track.keys;
        for (const std::size_t i : chosen) {
            TrackKey& moved = keys[i];
            // On the host's time line, as the reader places keys.
            moved.time = static_cast<float>(moved.time + seconds);
            // A moved key loses its beat, because its time is now set in seconds.
            moved.beat.reset();
            // value shifts only number tracks. Text and truth keys move in time alone.
            if (track.kind == TrackKind::Number) moved.number += value;
            // Both ends of the timeline are allowed.
            if (moved.time < timeline_.start || moved.time > timeline_.end)
                throw EditRefused(id + "." + key + ": a key would leave the timeline");
            if (!std::isfinite(moved.number) || std::fabs(moved.number) > FLT_MAX)
                throw EditRefused(id + "." + key + ": a value would leave the 32-bit float range");
        }
        // Checked over all keys, so a moved key may neither meet nor cross an unmoved one. With
        // keys at 1, 2 and 3, moving the first by +1.5 gives 2.5, 2, 3 and is refused.
        for (std::size_t i = 1; i < keys.size(); ++i) {
            if (keys[i].time == keys[i - 1].time)
                throw EditRefused(Printf("%s.%s: two keys would meet at %.3f s", id.c_str(), key.c_str(), keys[i].time));
            if (keys[i].time < keys[i - 1].time) throw EditRefused(id + "." + key + ": keys would pass keys not moved");
        }
        track.keys = std::move(keys);
        return TrackChanged(id, key, Printf("%s.%s: %zu key%s moved", id.c_str(), key.c_str(), chosen.size(),
                                            chosen.size() == 1 ? "" : "s"));
    });
}

DocumentChange TimelineDocument::DeleteKeys(const std::string& id, const std::string& key,
                                            const std::vector<std::size_t>& indices) {
    return Undoable([&] {
        Track& track = EditableTrack(id, key);
        const std::vector<std::size_t> chosen = Chosen(track, indices);
        // Choosing every key is refused, so a track always keeps at least one.
        if (chosen.size() >= track.keys.size())
            throw EditRefused(id + "." + key + ": a track keeps its last key (remove the [[track]] in the file)");
        // Erased from the highest index down so that lower indices stay valid: for {1, 3}, key 3
        // goes first, then key 1.
        for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) track.keys.erase(track.keys.begin() + static_cast<std::ptrdiff_t>(*it));
        return TrackChanged(id, key, Printf("%s.%s: %zu key%s removed", id.c_str(), key.c_str(), chosen.size(),
                                            chosen.size() == 1 ? "" : "s"));
    });
}

DocumentChange TimelineDocument::PasteKeys(const std::string& id, const std::string& key,
                                           const std::vector<TrackKey>& keys, double at) {
    // Keeps each key's distance from the first copied key and moves the group to `at`. Keys at 4.0
    // and 4.5 pasted at 10 land at 10.0 and 10.5. A track created here is removed again by
    // Undoable if a later key is refused.
    return Undoable([&] {
        if (keys.empty()) throw EditRefused("nothing to paste");
        const EffectInfo& info = AnimatableInfo(id, key);
        const Track* existing = FindTrack(id, key);
        const TrackKind kind = existing != nullptr ? existing->kind : TrackKindOf(RuleOf(info, key).kind);
        // Copied keys carry their kind in what they hold: a text or a number.
        const bool texts = !keys.front().text.empty() || kind == TrackKind::Text;
        if ((kind == TrackKind::Text) != texts)
            throw EditRefused(id + "." + key + "'s track holds " + (kind == TrackKind::Text ? "texts" : "numbers") +
                              ": keys of another kind are not pasted");
        // push_back may move the tracks, so the reference is taken only afterwards, through
        // TrackOf.
        if (existing == nullptr) timeline_.tracks.push_back({id, key, kind, {}, 0});
        Track& track = *TrackOf(id, key);
        const double first = keys.front().time;
        for (TrackKey pasted : keys) {
            pasted.time = static_cast<float>(at + (pasted.time - first));
            pasted.beat.reset();
            // A pasted key has no beat and no file line, like a key set by hand.
            pasted.line = 0;
            if (pasted.time < timeline_.start || pasted.time > timeline_.end)
                throw EditRefused(Printf("%s.%s: a pasted key would lie outside the timeline", id.c_str(), key.c_str()));
            // A truth track holds only 0 or 1, so a copied 0.5 becomes 1.
            if (kind == TrackKind::Boolean) pasted.number = pasted.number != 0 ? 1 : 0;
            // lower_bound keeps the keys sorted by time. A pasted key at exactly the time of an
            // existing key replaces it.
            const auto place = std::lower_bound(track.keys.begin(), track.keys.end(), pasted.time,
                                                [](const TrackKey& k, double t) { return k.time < t; });
            if (place != track.keys.end() && place->time == pasted.time) *place = pasted;
            else track.keys.insert(place, pasted);
        }
        return TrackChanged(id, key, Printf("%s.%s: %zu key%s pasted at %.3f s", id.c_str(), key.c_str(), keys.size(),
                                            keys.size() == 1 ? "" : "s", at));
    });
}

}  // namespace fxhost::studio

namespace fxhost::studio {

DocumentChange TimelineDocument::ShapeKey(const std::string& id, const std::string& key, std::size_t index,
                                          Interpolation mode, std::optional<double> outSlope,
                                          std::optional<double> inSlope) {
    // Tracks other than number tracks only step, and any slope given must be finite. Slopes are
    // set before the new mode is stored, and TrackChanged then drops slopes the new mode leaves
    // idle, such as the next key's in slope when this key stops being bezier.
    return Undoable([&] {
        Track& track = EditableTrack(id, key);
        if (index >= track.keys.size()) throw EditRefused(Printf("%s.%s has no key %zu", id.c_str(), key.c_str(), index + 1));
        if (track.kind != TrackKind::Number && mode != Interpolation::Step)
            throw EditRefused(id + "." + key + ": a track of texts or truth values only steps");
        for (const std::optional<double>& slope : {outSlope, inSlope})
            if (slope && !std::isfinite(*slope)) throw EditRefused(id + "." + key + ": a slope must be a finite number");
        SetSlopes(track.keys, index, mode, outSlope, inSlope);
        track.keys[index].interpolation = mode;
        // The notice counts keys from one.
        return TrackChanged(id, key, Printf("%s.%s: key %zu %s", id.c_str(), key.c_str(), index + 1, InterpolationName(mode)));
    });
}

}  // namespace fxhost::studio

namespace fxhost::studio {

DocumentChange TimelineDocument::ReplaceTracks(const std::vector<Track>& tracks, const std::string& notice) {
    // Every target is checked before any change, so one bad track refuses the whole replacement.
    return Undoable([&] {
        for (const Track& track : tracks) AnimatableInfo(track.id, track.key);
        for (const Track& track : tracks) {
            const std::string target = track.id + "." + track.key;
            const auto inFile = std::find_if(file_.tracks.begin(), file_.tracks.end(), [&](const Track& other) {
                return other.id == track.id && other.key == track.key;
            });
            Track* existing = TrackOf(track.id, track.key);
            // A track with keys replaces or adds the present track and is marked as edited. Its
            // notice is discarded, and the caller's notice is returned instead.
            if (!track.keys.empty()) {
                if (existing != nullptr) *existing = track;
                else timeline_.tracks.push_back(track);
                TrackChanged(track.id, track.key, {});
                continue;
            }
            // Back to the file's: nothing of it is left to save.
            if (inFile != file_.tracks.end()) {
                if (existing != nullptr) *existing = *inFile;
                else timeline_.tracks.push_back(*inFile);
            } else if (existing != nullptr) {
                // The pointer's distance from the start of the vector gives the index to erase.
                timeline_.tracks.erase(timeline_.tracks.begin() + (existing - timeline_.tracks.data()));
            }
            // Unmarked, so Save neither writes the reverted track nor removes the file's own
            // track.
            trackEdits_.erase(std::remove(trackEdits_.begin(), trackEdits_.end(), target), trackEdits_.end());
        }
        return DocumentChange{DocumentChange::Kind::Tracks, {}, {}, {}, notice, {}};
    });
}

}  // namespace fxhost::studio
