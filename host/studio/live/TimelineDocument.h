// The timeline the studio edits: what was read from its file, with the edits
// made since (values, track keys) and what of them is not yet saved. It alone
// writes the file. A live run is built from Current() and told of each change
// through the Change an edit returns; the document never touches a run.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/model/EffectCatalog.h"
#include "host/model/Timeline.h"
#include "host/model/TimelineEdits.h"

namespace fxhost::studio {

// An edit the document refuses; what() says why, for the panel.
class EditRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What an edit changed, for the run that shows the document.
struct DocumentChange {
    enum class Kind {
        Value,   // hand `text` to the live instance `id`.`key` (SetParameter)
        Tracks,  // a track changed: the run must be built again from Current()
    };
    Kind kind = Kind::Value;
    std::string id, key, text;
    std::string notice;  // what happened, for the panel
    // What the value may not mean (CheckValue): the edit is made all the same,
    // as the same value in the file would be read.
    std::vector<std::string> warnings;
};

class TimelineDocument {
public:
    TimelineDocument(std::string path, const EffectCatalog& catalog);

    // Reads the file. Accepted: it replaces the timeline, and each unsaved
    // edit is made again on it where its instance and key still exist (a value
    // edit also only where no track drives the key now); returns what was
    // dropped and why, one line each. Refused: throws TimelineError
    // ("file:line: reason") and keeps what it had.
    std::vector<std::string> Read();
    bool Loaded() const { return loaded_; }
    // The timeline with every edit applied (empty before the first Read).
    const Timeline& Current() const { return timeline_; }
    const std::string& Path() const { return path_; }
    const EffectCatalog& Catalog() const { return catalog_; }

    // Sets a value. A parameter that a track drives keeps following its track:
    // the track's key at `playHead` (seconds) takes the value instead, and the
    // change is a Tracks one. Throws EditRefused for an unknown id or key, a
    // link or host-owned key, or an interval that does not take. A value of
    // another kind than the parameter's is made, with a warning (CheckValue).
    DocumentChange SetValue(const std::string& id, const std::string& key, const std::string& text, float playHead);
    // Sets the key at `time` of the track of `id`.`key` to `text`, making the
    // track when there is none (of the parameter's kind). Throws EditRefused
    // for a parameter no track may drive or a value of another kind.
    DocumentChange SetTrackKey(const std::string& id, const std::string& key, const std::string& text, float time);
    // Removes that track's key within `within` seconds of `time`; a track keeps
    // its last key (the file's [[track]] is removed by hand).
    DocumentChange RemoveTrackKey(const std::string& id, const std::string& key, float time, double within);
    // The track of `id`.`key`, or null; valid until the next edit or Read.
    const Track* FindTrack(const std::string& id, const std::string& key) const;
    // The text of a value as the document holds it (empty when not set).
    std::string Text(const std::string& id, const std::string& key) const;

    // Unsaved: values in the order first edited, tracks as "id.key".
    const std::vector<ValueEdit>& Edits() const { return edits_; }
    const std::vector<std::string>& TrackEdits() const { return trackEdits_; }
    // Writes the unsaved edits into the file (only those values and key lists
    // change; written beside and renamed) and returns what was saved. Throws
    // std::runtime_error when it cannot, keeping the edits.
    std::string Save();

    // Key operations of the track editor on the track of `id`.`key`, keys by
    // their index in Track::keys (ascending time). Each is a Tracks change and
    // one undo step; each throws EditRefused, changing nothing, when it
    // cannot be made.
    //
    // Times += `seconds`, numbers += `value` (text and boolean keys keep
    // theirs). Refused when a key would meet or pass a key not moved, or leave
    // the timeline.
    DocumentChange MoveKeys(const std::string& id, const std::string& key, const std::vector<std::size_t>& indices,
                            double seconds, double value);
    // A track keeps at least one key.
    DocumentChange DeleteKeys(const std::string& id, const std::string& key, const std::vector<std::size_t>& indices);
    // `keys` (times relative to the first) placed from `at` seconds, replacing
    // keys at the same times; refused when their kind is not the track's (or,
    // with no track, not the parameter's).
    DocumentChange PasteKeys(const std::string& id, const std::string& key, const std::vector<TrackKey>& keys,
                             double at);
    // How key `index` moves on to the next one, and its slopes (bezier only).
    DocumentChange ShapeKey(const std::string& id, const std::string& key, std::size_t index, Interpolation mode,
                            std::optional<double> outSlope, std::optional<double> inSlope);

    // Every edit above, and every read after the first (a reload), is a step
    // that Undo takes back and Redo makes again, saving or not: the unsaved
    // edits are then what differs from the file as last read or saved. Both
    // are Tracks changes (the run is built again); both throw EditRefused when
    // there is nothing to take back or make again.
    DocumentChange Undo();
    DocumentChange Redo();
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }

    // Tracks from elsewhere (a sync editor) in place of the document's, as one
    // undo step and a Tracks change saying `notice`: each of `tracks` with keys
    // replaces the track of its parameter (or is added); each without keys
    // gives the parameter back the track the file has for it, or none. Throws
    // EditRefused, changing nothing, for a parameter that no track may drive.
    DocumentChange ReplaceTracks(const std::vector<Track>& tracks, const std::string& notice);

private:
    const EffectInfo& InfoOf(const InstanceSpec& instance) const;
    InstanceSpec& InstanceOf(const std::string& id);
    // The effect of instance `id`, whose parameter `key` a track may drive;
    // throws EditRefused saying why not.
    const EffectInfo& AnimatableInfo(const std::string& id, const std::string& key);
    Track* TrackOf(const std::string& id, const std::string& key);
    // Sets the key (as SetTrackKey) and says what happened ("key at T s").
    std::string PutTrackKey(const std::string& id, const std::string& key, const std::string& text, float time);
    DocumentChange ApplyValue(const std::string& id, const std::string& key, const std::string& text, float playHead);
    DocumentChange RemoveKeyNow(const std::string& id, const std::string& key, float time, double within);
    // Notes the track for saving; `notice` is what the panel says.
    DocumentChange TrackChanged(const std::string& id, const std::string& key, std::string notice);

    // Runs `edit` as one undo step: remembered only when it does not throw,
    // and when it throws the document is as it was before.
    DocumentChange Undoable(const std::function<DocumentChange()>& edit);
    // Keeps `before` as the newest undo step (at most 500 are kept) and
    // forgets what was taken back.
    void Remember(Timeline before);
    // The edits as what differs between the timeline and the file's.
    void EditsFromFile();
    Track& EditableTrack(const std::string& id, const std::string& key);

    std::string path_;
    const EffectCatalog& catalog_;
    Timeline timeline_;
    Timeline file_;  // as last read or saved
    bool loaded_ = false;
    std::vector<ValueEdit> edits_;
    std::vector<std::string> trackEdits_;
    std::vector<Timeline> undo_, redo_;  // earlier and taken-back states, newest last
};

}  // namespace fxhost::studio
