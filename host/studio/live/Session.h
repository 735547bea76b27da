// The studio's live side: the timeline document (the file with the edits
// made since) and the run built from it on the GL back-end, driven one frame
// at a time. An edit goes to the document, which says what changed; a value
// is handed to the live run, a changed track builds the run again. Seeking
// back, restarting and reloading end the run completely (the textures and
// shapes its effects left are freed) and start a new one; the frames up to the
// wanted one are passed (every effect call made, nothing drawn) except for the
// warm-up before it, which is drawn so that feedback trails are rebuilt. The
// cost of a seek therefore hardly depends on how far into the piece it goes. A
// refused reload leaves the running run alone.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "FileWatcher.h"
#include "FlightRecorder.h"
#include "StudioBackend.h"
#include "StudioState.h"
#include "TimelineDocument.h"
#include "host/model/EffectCatalog.h"
#include "host/model/Timeline.h"
#include "host/run/Player.h"
#include "host/run/WarmUp.h"

namespace fxhost::studio {

class Session {
public:
    // Needs the window's GL context current. Nothing is read yet.
    Session(std::string timelinePath, const EffectCatalog& catalog, std::string fontPath, std::string outDir);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    StudioState state;

    // Reads the timeline file. Accepted: it replaces the document (edits not
    // saved are dropped), a new run shows the frame at `time` seconds (clamped
    // to the timeline), true. Refused: state.refusal and state.errors get the
    // reason, the run goes on, false.
    bool Load(double time);
    // The frame at `time` seconds (Timeline::FrameAt).
    int FrameAt(double time) const;
    // Whether a run is going (a refused first read leaves none).
    bool Running() const { return player_ != nullptr; }
    // The document's timeline, edits included; null before the first accepted read.
    const Timeline* CurrentTimeline() const { return document_.Loaded() ? &document_.Current() : nullptr; }
    const TimelineDocument& Document() const { return document_; }
    const EffectCatalog& Catalog() const { return document_.Catalog(); }
    int FrameCount() const { return document_.Loaded() ? document_.Current().FrameCount() : 0; }

    // What is drawn before a frame that a seek, restart or reload reaches.
    void SetWarmUp(const WarmUp& warmup) { warmup_ = warmup; }
    // A new run that shows `frame` (clamped to the timeline); with `exact`,
    // every frame before it is drawn.
    void Restart(int frame, bool exact = false);
    // Shows `frame`: forward from the frame on screen, back by a restart.
    void Seek(int frame);
    // Shows the next frame. At the end: back to the start when looping, else
    // playing stops. Returns false when nothing was drawn.
    bool Advance() { return AdvanceTo(state.frame + 1); }
    // Shows `frame`, after the one on screen; the frames between are passed
    // (playback that fell behind its clock). Past the end: the last frame is
    // shown first, then as Advance. Returns false when nothing was drawn.
    bool AdvanceTo(int frame);

    // Edits, each through the document (TimelineDocument says what it
    // accepts), then shown: a value is handed to the live run (while paused the
    // frame on screen is drawn again), a changed track restarts the run at the
    // same frame. Each returns false with state.notice set when refused.
    //
    // A value; on a parameter a track drives, the track's key at the play head.
    bool Edit(const std::string& id, const std::string& key, const std::string& text);
    // The key of the track of `id`.`key` at the play head (state.time).
    bool SetTrackKey(const std::string& id, const std::string& key, const std::string& text);
    // Removes the key of that track within half a frame of the play head.
    bool RemoveTrackKey(const std::string& id, const std::string& key);
    // The track editor's key operations (TimelineDocument says what each
    // does and refuses); each restarts the run at the same frame.
    bool MoveTrackKeys(const std::string& id, const std::string& key, const std::vector<std::size_t>& indices,
                       double seconds, double value);
    bool DeleteTrackKeys(const std::string& id, const std::string& key, const std::vector<std::size_t>& indices);
    bool PasteTrackKeys(const std::string& id, const std::string& key, const std::vector<TrackKey>& keys, double at);
    bool ShapeTrackKey(const std::string& id, const std::string& key, std::size_t index, Interpolation mode,
                       std::optional<double> outSlope, std::optional<double> inSlope);
    // Takes back (makes again) the last edit or reload; the run restarts.
    bool Undo();
    bool Redo();
    bool CanUndo() const { return document_.CanUndo(); }
    bool CanRedo() const { return document_.CanRedo(); }
    // The track of `id`.`key`, or null.
    const Track* FindTrack(const std::string& id, const std::string& key) const {
        return document_.FindTrack(id, key);
    }
    // Writes the document's unsaved edits into the timeline file.
    bool Save();
    // The value the live instance reports, or the timeline's text.
    std::string Value(const std::string& id, const std::string& key) const;

    // A key of the module held or let go by the user (virtual-key code).
    void HoldKey(int virtualKey, bool down);
    // Lets every held key go (the window lost the keyboard).
    void ReleaseKeys();
    // Reloads when the timeline or a file the run read changed on disk.
    void CheckFiles();

    // F9: starts or stops recording the camera flight.
    void ToggleRecording();
    bool Recording() const { return recorder_.Recording(); }
    std::size_t RecordedFrames() const { return recorder_.Frames(); }
    const std::string& RecordingPath() const { return recorder_.Path(); }
    // F12: the frame on screen as OUT/frame_NNNNN.png at the timeline's size.
    void Screenshot();

    // The back-end (null before the first accepted read).
    StudioBackend* Backend() { return backend_.get(); }
    const StudioBackend* Backend() const { return backend_.get(); }
    // The files whose change reloads the timeline.
    std::vector<std::string> WatchedFiles() const { return watcher_.Paths(); }

    // Ends the run (and a recording); the studio is closing.
    void Finish();

    // TimelineDocument::ReplaceTracks, shown as the other edits are (one undo
    // step; the run restarts at the same frame).
    bool ReplaceTracks(const std::vector<Track>& tracks, const std::string& notice);

private:
    // Runs an edit of the document and shows what it changed.
    bool Apply(const std::function<DocumentChange()>& edit);
    // Draws the frame on screen once more.
    void Redraw();
    void EndRun();
    // Runs the frames after the last one run up to `frame`, passing those
    // before `firstDrawn` and drawing the others unseen, then shows `frame`.
    void RunTo(int frame, int firstDrawn);
    void ShowFrame(int index);
    void WatchRunFiles();
    void StopRecording();
    static void FileRead(const char* fileName, void* session);

    std::string timelinePath_;
    TimelineDocument document_;
    std::string fontPath_;
    std::string outDir_;
    std::unique_ptr<StudioBackend> backend_;
    std::unique_ptr<Player> player_;
    FileWatcher watcher_;
    FlightRecorder recorder_;
    std::set<int> heldKeys_;
    WarmUp warmup_;
    int nextFrame_ = 0;  // the next frame the run draws
};

}  // namespace fxhost::studio
