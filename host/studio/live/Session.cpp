/*
 * Drives the studio's live run. Load reads the timeline into the document, then Restart ends any
 * old run, rebuilds the watch list, builds a Player from the current timeline and runs it to the
 * wanted frame through RunTo. Seek, AdvanceTo and Redraw move that same run forward or draw it
 * again; going back always goes through Restart. Every edit passes through Apply, which hands a
 * value to the live runner or restarts for a track change. The engine's read observer is set only
 * around calls that run effects, so the files they read join the watcher that CheckFiles polls.
 */
#include "Session.h"

#include <algorithm>
#include <filesystem>

#include "host/model/Text.h"
#include "host/model/ValueChecks.h"
#include "host/outputs/OutputPlace.h"
#include "host/outputs/PngFile.h"
#include "host/run/NoiseSeed.h"
#include "plugin/Engine.h"

namespace fxhost::studio {
namespace {

// Files that effects read without the engine's file operation (so the read
// observer never sees them), relative to the working directory.
struct FixedFile {
    const char* effect;
    const char* path;
};
// When an instance of `effect` is in the timeline, Restart watches `path`, so a change to that
// file reloads even though the read observer never reports it.
constexpr FixedFile kFixedFiles[] = {{"Visor", "dat/cara.imh"}};

}  // namespace

// document_ may take timelinePath_ here because timelinePath_ is declared, and so initialized,
// before it; the parameter itself has already been moved from. Nothing is read, so backend_ and
// player_ stay null until Load.
Session::Session(std::string timelinePath, const EffectCatalog& catalog, std::string fontPath, std::string outDir)
    : timelinePath_(std::move(timelinePath)), document_(timelinePath_, catalog), fontPath_(std::move(fontPath)),
      outDir_(std::move(outDir)) {
    watcher_.Watch(timelinePath_);
}

// Ends the run and lets go, in the engine, every key the user still holds.
Session::~Session() { Finish(); }

// The engine's read observer: `session` is the pointer given to VorlamSetReadObserver, so each
// file the effects read through the engine becomes watched.
void Session::FileRead(const char* fileName, void* session) {
    static_cast<Session*>(session)->watcher_.Watch(fileName);
}

// 0 before the first accepted read.
int Session::FrameAt(double time) const { return document_.Loaded() ? document_.Current().FrameAt(time) : 0; }

bool Session::Load(double time) {
    std::vector<std::string> dropped;
    try {
        // A refusal throws before EndRun, so the running run and the back-end stay as they were.
        dropped = document_.Read();
    } catch (const TimelineError& error) {
        state.refusal = error.what();
        state.errors.push_back(state.refusal);
        return false;
    }
    // The old run ends before the back-end may be replaced below, because EndRun frees that run's
    // resources on backend_.
    EndRun();
    const Timeline& timeline = document_.Current();
    // A back-end is built only on the first read or when the size changes, for example from
    // 1280x720 to 1920x1080; the same size keeps the existing one.
    if (backend_ == nullptr || backend_->Width() != timeline.width || backend_->Height() != timeline.height)
        backend_ = std::make_unique<StudioBackend>(timeline.width, timeline.height, fontPath_);
    state.refusal.clear();
    state.dropped = std::move(dropped);
    state.warnings.clear();
    // Warnings are worked out again on each accepted read, so the ones from an earlier file do not
    // remain.
    for (const ValueWarning& warning : CheckTimeline(timeline, document_.Catalog()))
        state.warnings.push_back(warning.Line());
    // FrameAt turns the seconds into a frame; Restart clamps it to the timeline.
    Restart(FrameAt(time));
    return true;
}

void Session::EndRun() {
    StopRecording();
    if (player_ != nullptr) {
        VorlamSetReadObserver(&Session::FileRead, this);  // Close may still read
        player_->Finish();
        player_.reset();
        VorlamSetReadObserver(nullptr, nullptr);
        // Frees the textures and shapes the run's effects left. This only happens when a run
        // existed.
        backend_->ReleaseRunResources();
    }
}

void Session::Restart(int frame, bool exact) {
    // Without an accepted read there is nothing to run.
    if (!document_.Loaded()) return;
    EndRun();
    const Timeline& timeline = document_.Current();
    // The watch list is built again from scratch: the timeline, its track file, the fixed files of
    // effects present, and then the files the new run reads.
    watcher_.Clear();
    watcher_.Watch(timelinePath_);
    if (!timeline.trackFile.empty()) watcher_.Watch(timeline.trackFile);
    for (const InstanceSpec& instance : timeline.instances)
        for (const FixedFile& file : kFixedFiles)
            if (instance.effect == file.effect) watcher_.Watch(file.path);
    // The run takes its own copy of the document as it is now.
    player_ = std::make_unique<Player>(timeline, document_.Catalog(), *backend_);
    // The observer stays on through Start and the run-up, so files read while starting are watched
    // too.
    VorlamSetReadObserver(&Session::FileRead, this);
    try {
        PinNoiseSeed(timeline);  // every run: a reload may have changed the noise
        player_->Start();
    } catch (const RunError& error) {
        VorlamSetReadObserver(nullptr, nullptr);
        player_.reset();
        state.refusal = error.what();
        state.errors.push_back(state.refusal);
        return;
    }
    // Keys still held are pressed again in the new runner, so a restart does not drop them.
    for (const int key : heldKeys_) player_->GetRunner().HoldKey(key, true);
    nextFrame_ = 0;
    // The new run begins at frame 0; state.frame stays -1 until ShowFrame sets it.
    state.frame = -1;
    ++state.jumps;
    // For example, 500 on a 300-frame timeline becomes 299, and a negative frame becomes 0.
    const int wanted = std::clamp(frame, 0, timeline.FrameCount() - 1);
    const WarmUp& warmup = exact ? WarmUp::All() : warmup_;
    RunTo(wanted, warmup.FirstDrawn(wanted, timeline.fps));
    // The warm-up's label describes the picture unless the back-end reports it exact.
    state.picture = backend_->PictureExact() ? "exact" : warmup.Label();
    VorlamSetReadObserver(nullptr, nullptr);
    // Texture files that the back-end collected during the run-up join the watch list.
    WatchRunFiles();
}

void Session::RunTo(int frame, int firstDrawn) {
    // For example, with nextFrame_ 0, frame 10 and firstDrawn 7: frames 0 to 6 are passed, 7 to 9
    // are drawn unseen, and 10 is shown, leaving nextFrame_ at 11.
    while (nextFrame_ < frame) {
        if (nextFrame_ < firstDrawn) {
            player_->Pass(nextFrame_++);
            // Counts passed frames across all runs, not just this one.
            ++state.passed;
        } else {
            player_->Draw(nextFrame_++, false);
        }
    }
    ShowFrame(nextFrame_++);
}

void Session::WatchRunFiles() {
    for (const std::string& file : backend_->TakeTextureFiles()) watcher_.Watch(file);
}

void Session::ShowFrame(int index) {
    const double before = player_->GetRunner().RenderSeconds();
    player_->Draw(index, true);
    // The runner's render time is measured across this one draw and converted to ms: 0.012 s more
    // becomes 12.
    state.moduleMs = (player_->GetRunner().RenderSeconds() - before) * 1e3;
    state.frame = index;
    state.time = static_cast<float>(player_->GetRunner().GetTimeline().FrameTime(index));
    ++state.framesShown;
    state.exact = backend_->PictureExact();
    // The picture switches to "exact" only here; otherwise the label the caller set stays.
    if (state.exact) state.picture = "exact";
    // Only shown frames give camera samples; passed frames and frames drawn unseen add none.
    if (recorder_.Recording()) {
        fx::CameraRecord camera{};
        if (backend_->LastDrawnCamera(camera)) recorder_.Add(camera);  // none: nothing to record
    }
}

void Session::Seek(int frame) {
    if (player_ == nullptr) return;
    frame = std::clamp(frame, 0, FrameCount() - 1);
    // Going back, or asking for the frame already on screen, needs a new run, since the run only
    // moves forward; Restart also clamps.
    if (frame <= state.frame) {
        Restart(frame);
        return;
    }
    // A forward jump ends a recording too, as Restart does through EndRun.
    StopRecording();
    ++state.jumps;
    VorlamSetReadObserver(&Session::FileRead, this);
    // The warm-up counts back from the target, so frames between the one on screen and the warm-up
    // are passed.
    RunTo(frame, warmup_.FirstDrawn(frame, player_->GetRunner().GetTimeline().fps));
    if (!state.exact) state.picture = warmup_.Label();
    VorlamSetReadObserver(nullptr, nullptr);
    WatchRunFiles();
}

bool Session::AdvanceTo(int frame) {
    // Only forward: a frame at or before the one on screen draws nothing.
    if (player_ == nullptr || frame <= state.frame) return false;
    const int last = player_->GetRunner().GetTimeline().FrameCount() - 1;
    // The end applies only once the last frame is on screen; a request past the end is clamped
    // below and shows the last frame first.
    if (state.frame >= last) {
        if (!state.loop) {
            state.playing = false;
            return false;
        }
        Restart(0);
        return true;
    }
    frame = std::min(frame, last);
    // For example, with state.frame 40 and frame 43: RunTo passes 41 and 42 (firstDrawn equals
    // frame) and shows 43, and catchingUp is true.
    const bool catchingUp = frame > state.frame + 1;
    VorlamSetReadObserver(&Session::FileRead, this);
    RunTo(frame, frame);
    if (!state.exact && catchingUp) state.picture = "frames passed to keep up";
    VorlamSetReadObserver(nullptr, nullptr);
    WatchRunFiles();
    return true;
}

void Session::Redraw() {
    // state.frame is -1 before the first frame is shown.
    if (player_ == nullptr || state.frame < 0) return;
    ShowFrame(state.frame);
}

bool Session::Apply(const std::function<DocumentChange()>& edit) {
    if (player_ == nullptr) return false;
    DocumentChange change;
    try {
        // A refused edit sets only the notice; the run is left alone.
        change = edit();
    } catch (const EditRefused& refused) {
        state.notice = refused.what();
        return false;
    }
    state.notice = change.notice;
    // Each warning is prefixed and added once: the same warning from a later edit is not repeated.
    for (const std::string& warning : change.warnings) {
        const std::string line = "edit: warning: " + warning;
        if (std::find(state.warnings.begin(), state.warnings.end(), line) == state.warnings.end())
            state.warnings.push_back(line);
    }
    if (change.kind == DocumentChange::Kind::Tracks) {
        // The restart uses the usual warm-up, not an exact run-up.
        Restart(state.frame);  // every frame of the run must see the changed track
        return true;
    }
    try {
        // Any other change sets one parameter on the live runner, by id and key.
        player_->GetRunner().SetParameter(change.id, change.key, change.text);
    } catch (const RunError& error) {  // the document checks as the run does: not expected
        state.notice = error.what();
        return false;
    }
    // While paused the new value is seen at once: the frame on screen is
    // drawn again (its effects render the same time twice).
    if (!state.playing) Redraw();
    return true;
}

bool Session::MoveTrackKeys(const std::string& id, const std::string& key, const std::vector<std::size_t>& indices,
                            double seconds, double value) {
    // Each wrapper gives Apply a lambda that captures by reference; Apply calls it before
    // returning, so the references stay valid.
    return Apply([&] { return document_.MoveKeys(id, key, indices, seconds, value); });
}

bool Session::DeleteTrackKeys(const std::string& id, const std::string& key, const std::vector<std::size_t>& indices) {
    return Apply([&] { return document_.DeleteKeys(id, key, indices); });
}

bool Session::PasteTrackKeys(const std::string& id, const std::string& key, const std::vector<TrackKey>& keys,
                             double at) {
    return Apply([&] { return document_.PasteKeys(id, key, keys, at); });
}

bool Session::ShapeTrackKey(const std::string& id, const std::string& key, std::size_t index, Interpolation mode,
                            std::optional<double> outSlope, std::optional<double> inSlope) {
    return Apply([&] { return document_.ShapeKey(id, key, index, mode, outSlope, inSlope); });
}

bool Session::Undo() {
    return Apply([&] { return document_.Undo(); });
}

bool Session::Redo() {
    return Apply([&] { return document_.Redo(); });
}

bool Session::Edit(const std::string& id, const std::string& key, const std::string& text) {
    // state.time, the time of the frame on screen, serves as the play head.
    return Apply([&] { return document_.SetValue(id, key, text, state.time); });
}

bool Session::SetTrackKey(const std::string& id, const std::string& key, const std::string& text) {
    return Apply([&] { return document_.SetTrackKey(id, key, text, state.time); });
}

bool Session::RemoveTrackKey(const std::string& id, const std::string& key) {
    // At 25 fps this is 0.02 s on either side of the play head.
    const double halfFrame = 0.5 / document_.Current().fps;
    return Apply([&] { return document_.RemoveTrackKey(id, key, state.time, halfFrame); });
}

// A non-empty answer from the live runner wins; an empty one, or no run, falls back to the
// document's text.
std::string Session::Value(const std::string& id, const std::string& key) const {
    if (player_ != nullptr) {
        const std::string live = player_->GetRunner().GetParameter(id, key);
        if (!live.empty()) return live;
    }
    return document_.Text(id, key);
}

bool Session::Save() {
    try {
        state.notice = document_.Save();
    } catch (const std::exception& error) {
        state.notice = std::string("not saved: ") + error.what();
        return false;
    }
    // The file now says what the run already shows: no reload for this change.
    std::string changed;
    watcher_.Changed(changed);
    return true;
}

void Session::HoldKey(int virtualKey, bool down) {
    // heldKeys_ remembers the keys so a new run presses them again; without a run the engine's key
    // state is set directly.
    if (down) heldKeys_.insert(virtualKey);
    else heldKeys_.erase(virtualKey);
    if (player_ != nullptr) player_->GetRunner().HoldKey(virtualKey, down);
    else VorlamSetKeyState(virtualKey, down ? 1 : 0);
}

// HoldKey erases each key from heldKeys_, so the loop ends once every key is released.
void Session::ReleaseKeys() {
    while (!heldKeys_.empty()) HoldKey(*heldKeys_.begin(), false);
}

void Session::CheckFiles() {
    std::string changed;
    if (!watcher_.Changed(changed)) return;
    // The reload keeps the play head: the time of the frame on screen, or 0 before any frame. A
    // refusal adds nothing here, because Load already reported it.
    if (Load(document_.Loaded() && state.frame >= 0 ? state.time : 0.0)) {
        ++state.reloads;
        state.notice = "reloaded after a change of " + changed;
        if (!document_.Edits().empty() || !document_.TrackEdits().empty()) state.notice += "; unsaved edits kept";
        for (const std::string& line : state.dropped) state.notice += "; " + line;
    }
}

void Session::ToggleRecording() {
    if (recorder_.Recording()) {
        StopRecording();
        return;
    }
    if (player_ == nullptr) return;
    std::error_code ignored;
    // A failure to create the directory is ignored here.
    std::filesystem::create_directories(outDir_, ignored);
    recorder_.Start(FlightRecorder::NextPath(outDir_));
    // The frame on screen is the flight's first sample.
    fx::CameraRecord camera{};
    if (backend_->LastDrawnCamera(camera)) recorder_.Add(camera);
    state.notice = "recording the camera to " + recorder_.Path();
}

void Session::StopRecording() {
    if (!recorder_.Recording()) return;
    std::string error;
    // A written flight is also turned into keys at the timeline's fps and bpm; an empty path from
    // WriteKeys means no keys were made, and summary says why.
    if (recorder_.Stop(error)) {
        state.recordings.push_back(recorder_.Path());
        state.notice = Printf("recorded %zu frames to %s", recorder_.Frames(), recorder_.Path().c_str());
        // Offered as keys too, so that a flight flown by hand becomes a path to edit.
        const Timeline& timeline = document_.Current();
        std::string summary;
        const std::string keys = recorder_.WriteKeys(timeline.fps, timeline.bpm, summary);
        if (!keys.empty()) state.keyFiles.push_back(keys);
        state.notice += keys.empty() ? "; no keys: " + summary : "; " + summary + " in " + keys + " (fxcam make)";
    } else {
        state.notice = "recording not written: " + error;
    }
}

void Session::Screenshot() {
    if (backend_ == nullptr || state.frame < 0) return;
    std::vector<std::uint8_t> picture;
    backend_->ReadPicture(picture);
    // The file is named by FrameFileName for the frame on screen and placed inside outDir_.
    const std::string path = (std::filesystem::path(outDir_) / FrameFileName(state.frame)).string();
    try {
        // Here a failed directory creation throws and ends up in the notice, with nothing added to
        // screenshots.
        std::filesystem::create_directories(outDir_);
        WritePng(path, picture, static_cast<int>(backend_->Width()), static_cast<int>(backend_->Height()));
    } catch (const std::exception& error) {
        state.notice = error.what();
        return;
    }
    state.screenshots.push_back(path);
    state.notice = "saved " + path;
}

void Session::Finish() {
    EndRun();
    // After the run ends there is no runner left, so keys are released directly in the engine.
    for (const int key : heldKeys_) VorlamSetKeyState(key, 0);
    heldKeys_.clear();
}

}  // namespace fxhost::studio

namespace fxhost::studio {

bool Session::ReplaceTracks(const std::vector<Track>& tracks, const std::string& notice) {
    return Apply([&] { return document_.ReplaceTracks(tracks, notice); });
}

}  // namespace fxhost::studio
