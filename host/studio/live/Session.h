// The run the studio shows: the timeline as read from its file (with the
// values edited since), the GL back-end and the player, driven one frame at a
// time. Seeking back, restarting and reloading end the run completely (the
// textures and shapes its effects left are freed) and draw the frames up to
// the wanted one unseen, as fxplay --frame does; a refused reload leaves the
// running one alone.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "FileWatcher.h"
#include "FlightRecorder.h"
#include "StudioBackend.h"
#include "StudioState.h"
#include "host/model/EffectCatalog.h"
#include "host/run/Player.h"
#include "host/model/Timeline.h"

namespace fxhost::studio {

class Session {
public:
    // Needs the window's GL context current. Nothing is read yet.
    Session(std::string timelinePath, const EffectCatalog& catalog, std::string fontPath, std::string outDir);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    StudioState state;

    // Reads the timeline file. Accepted: it replaces the timeline (edits not
    // saved are dropped), a new run shows the frame at `time` seconds (clamped
    // to the timeline), true. Refused: state.refusal and state.errors get the
    // reason, the run goes on, false.
    bool Load(double time);
    // The frame at `time` seconds (the last one at or before it), clamped.
    int FrameAt(double time) const;
    // Whether a run is going (a refused first read leaves none).
    bool Running() const { return player_ != nullptr; }
    const Timeline* CurrentTimeline() const { return timeline_.get(); }
    const EffectCatalog& Catalog() const { return catalog_; }
    int FrameCount() const { return timeline_ != nullptr ? timeline_->FrameCount() : 0; }

    // A new run that shows `frame` (clamped to the timeline).
    void Restart(int frame);
    // Shows `frame`: forward by drawing the frames between unseen, back by a
    // restart.
    void Seek(int frame);
    // Shows the next frame. At the end: back to the start when looping, else
    // playing stops. Returns false when nothing was drawn.
    bool Advance();

    // Sets a value of a live instance through the run (see Runner::SetParameter),
    // keeps it in the timeline for restarts and in state.edits for saving;
    // while paused, draws the frame on screen again to show it.
    // Returns false with state.notice set when it is refused.
    bool Edit(const std::string& id, const std::string& key, const std::string& text);
    // Tracks. Sets a key of the track of `id`.`key` at the play head (state.time)
    // to `text`, making the track when there is none, and keeps the track in
    // state.trackEdits for saving; the run restarts at the same frame, so that
    // every frame sees the new track. Returns false with state.notice set when
    // refused: a parameter no track may drive, or a value of another kind than
    // the track's (a number, true / false, or a text).
    bool SetTrackKey(const std::string& id, const std::string& key, const std::string& text);
    // Removes the key of that track within half a frame of the play head; a
    // track keeps its last key (the file's [[track]] is removed by hand).
    bool RemoveTrackKey(const std::string& id, const std::string& key);
    // The track of `id`.`key`, or null.
    const Track* FindTrack(const std::string& id, const std::string& key) const;
    // Writes state.edits and the tracks of state.trackEdits into the timeline
    // file (only those values and key lists change).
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

private:
    Track* TrackOf(const std::string& id, const std::string& key);
    // Notes the track for saving, says `what` happened and restarts the run.
    void TrackEdited(const std::string& id, const std::string& key, const std::string& what);
    // Draws the frame on screen once more.
    void Redraw();
    void EndRun();
    void ShowFrame(int index);
    void WatchRunFiles();
    void StopRecording();
    static void FileRead(const char* fileName, void* session);

    std::string timelinePath_;
    const EffectCatalog& catalog_;
    std::string fontPath_;
    std::string outDir_;
    std::unique_ptr<Timeline> timeline_;
    std::unique_ptr<StudioBackend> backend_;
    std::unique_ptr<Player> player_;
    FileWatcher watcher_;
    FlightRecorder recorder_;
    std::set<int> heldKeys_;
    int nextFrame_ = 0;  // the next frame the run draws
};

}  // namespace fxhost::studio
