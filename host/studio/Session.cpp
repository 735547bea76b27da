/*
 * Keeps one live run of a timeline file. Load replaces the run only when the file reads; a refused
 * file leaves the old run playing and records why. Restart, Seek and Advance move the Player
 * forward, handing skipped frames to Draw with false and the shown one to ShowFrame; a step back
 * rebuilds the run from frame 0. While the module runs, FileRead is the engine's read observer, so
 * every file it reads is watched for CheckFiles. Edits reach the live run and the timeline copy
 * and wait in state.edits for Save.
 */
#include "Session.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TimelineEdits.h"
#include "host/PngFile.h"
#include "host/Text.h"
#include "plugin/Engine.h"

namespace fxhost::studio {

Session::Session(std::string timelinePath, const EffectCatalog& catalog, std::string fontPath, std::string outDir)
    : timelinePath_(std::move(timelinePath)), catalog_(catalog), fontPath_(std::move(fontPath)),
      outDir_(std::move(outDir)) {
    // Watched from the start, so a file refused at first is still reloaded once it changes, since
    // no Restart has rebuilt the watch list.
    watcher_.Watch(timelinePath_);
}

Session::~Session() { Finish(); }

void Session::FileRead(const char* fileName, void* session) {
    static_cast<Session*>(session)->watcher_.Watch(fileName);
}

int Session::FrameAt(double time) const {
    if (timeline_ == nullptr) return 0;
    // The 1e-6 keeps a time on a frame boundary in that frame: at start 0 and 25 fps, 0.04 s gives
    // frame 1 even if the product falls a hair short of 1; times outside clamp to the ends.
    const int frame = static_cast<int>(std::floor((time - timeline_->start) * timeline_->fps + 1e-6));
    return std::clamp(frame, 0, timeline_->FrameCount() - 1);
}

bool Session::Load(double time) {
    std::unique_ptr<Timeline> read;
    try {
        read = std::make_unique<Timeline>(ReadTimeline(timelinePath_, catalog_));
    } catch (const TimelineError& error) {
        state.refusal = error.what();
        state.errors.push_back(state.refusal);
        return false;
    }
    // The run ends before the back-end can be replaced, since the run draws through it; a back-end
    // of the same size is reused.
    EndRun();
    if (backend_ == nullptr || backend_->Width() != read->width || backend_->Height() != read->height)
        backend_ = std::make_unique<StudioBackend>(read->width, read->height, fontPath_);
    timeline_ = std::move(read);
    state.refusal.clear();
    state.edits.clear();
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
        // Run resources are released only after the player is gone, so Close could still use them.
        backend_->ReleaseRunResources();
    }
}

void Session::Restart(int frame) {
    if (timeline_ == nullptr) return;
    EndRun();
    // The watch list starts over with the timeline, then gains only the files this run reads.
    watcher_.Clear();
    watcher_.Watch(timelinePath_);
    player_ = std::make_unique<Player>(*timeline_, catalog_, *backend_);
    VorlamSetReadObserver(&Session::FileRead, this);
    try {
        player_->Start();
    } catch (const RunError& error) {
        VorlamSetReadObserver(nullptr, nullptr);
        player_.reset();
        state.refusal = error.what();
        state.errors.push_back(state.refusal);
        return;
    }
    // The new run knows no keys yet, so those the user still holds are handed to it.
    for (const int key : heldKeys_) player_->Run().HoldKey(key, true);
    nextFrame_ = 0;
    state.frame = -1;
    const int last = timeline_->FrameCount() - 1;
    const int wanted = std::clamp(frame, 0, last);
    while (nextFrame_ < wanted) player_->Draw(nextFrame_++, false);
    ShowFrame(nextFrame_++);
    VorlamSetReadObserver(nullptr, nullptr);
    WatchRunFiles();
}

void Session::WatchRunFiles() {
    for (const std::string& file : backend_->TakeTextureFiles()) watcher_.Watch(file);
}

void Session::ShowFrame(int index) {
    const double before = player_->Run().RenderSeconds();
    player_->Draw(index, true);
    // Module time for this frame alone, in milliseconds, from the change in the run's Render
    // total.
    state.moduleMs = (player_->Run().RenderSeconds() - before) * 1e3;
    state.frame = index;
    state.time = static_cast<float>(timeline_->FrameTime(index));
    ++state.framesShown;
    // While recording, every shown frame adds one sample, or a missing one when no camera was
    // drawn, so samples stay one per frame.
    if (recorder_.Recording()) {
        fx::CameraRecord camera{};
        if (backend_->LastDrawnCamera(camera)) recorder_.Add(camera);
        else recorder_.AddMissing();
    }
}

void Session::Seek(int frame) {
    if (player_ == nullptr) return;
    frame = std::clamp(frame, 0, timeline_->FrameCount() - 1);
    // The run cannot go back, so the shown frame or an earlier one is reached by restarting.
    if (frame <= state.frame) {
        Restart(frame);
        return;
    }
    StopRecording();
    VorlamSetReadObserver(&Session::FileRead, this);
    while (nextFrame_ < frame) player_->Draw(nextFrame_++, false);
    ShowFrame(nextFrame_++);
    VorlamSetReadObserver(nullptr, nullptr);
    WatchRunFiles();
}

bool Session::Advance() {
    if (player_ == nullptr) return false;
    if (nextFrame_ >= timeline_->FrameCount()) {
        if (!state.loop) {
            state.playing = false;
            return false;
        }
        Restart(0);
        return true;
    }
    VorlamSetReadObserver(&Session::FileRead, this);
    ShowFrame(nextFrame_++);
    VorlamSetReadObserver(nullptr, nullptr);
    WatchRunFiles();
    return true;
}

void Session::Redraw() {
    if (player_ == nullptr || state.frame < 0) return;
    ShowFrame(state.frame);
}

bool Session::Edit(const std::string& id, const std::string& key, const std::string& text) {
    if (player_ == nullptr) return false;
    try {
        // The live run checks the value first; a refusal changes neither the timeline nor the
        // pending edits.
        player_->Run().SetParameter(id, key, text);
    } catch (const RunError& error) {
        state.notice = error.what();
        return false;
    }
    // The timeline keeps the value for restarts (the run holds its entries,
    // which stay in place).
    for (auto& instance : timeline_->instances) {
        if (instance.id != id) continue;
        // The interval and priority live in numeric fields, not among the text parameters.
        if (key == "TStart" || key == "TEnd" || key == "Priority") {
            const float number = std::strtof(text.c_str(), nullptr);
            (key == "TStart" ? instance.tStart : key == "TEnd" ? instance.tEnd : instance.priority) = number;
        } else {
            const auto found = std::find_if(instance.parameters.begin(), instance.parameters.end(),
                                            [&](const ParameterSetting& setting) { return setting.key == key; });
            if (found != instance.parameters.end()) found->text = text;
            else instance.parameters.push_back({key, text, {}, false, 0});
        }
    }
    // One pending edit per id and key, holding the latest text, which Save writes into the file.
    const auto same = std::find_if(state.edits.begin(), state.edits.end(),
                                   [&](const ValueEdit& edit) { return edit.id == id && edit.key == key; });
    if (same != state.edits.end()) same->text = text;
    else state.edits.push_back({id, key, text});
    state.notice = id + "." + key + " = " + text;
    return true;
}

std::string Session::Value(const std::string& id, const std::string& key) const {
    // What the instance reports wins; an empty answer falls back to the text the timeline sets,
    // then to empty.
    if (player_ != nullptr) {
        const std::string live = player_->Run().GetParameter(id, key);
        if (!live.empty()) return live;
    }
    if (const InstanceSpec* instance = timeline_ != nullptr ? timeline_->Find(id) : nullptr)
        for (const auto& setting : instance->parameters)
            if (setting.key == key) return setting.text;
    return {};
}

bool Session::Save() {
    if (state.edits.empty()) {
        state.notice = "nothing to save";
        return true;
    }
    try {
        std::ifstream in(timelinePath_, std::ios::binary);
        if (!in) throw TimelineError(timelinePath_ + ": cannot open the timeline file");
        std::ostringstream text;
        text << in.rdbuf();
        // ApplyEdits rewrites the file's text; any throw below keeps the edits pending for another
        // try.
        const std::string saved = ApplyEdits(text.str(), timelinePath_, state.edits);
        // Written beside and renamed: the file is never seen half written.
        const std::string temporary = timelinePath_ + ".saving";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << saved;
            if (!out.flush()) throw TimelineError(temporary + ": cannot write");
        }
        std::filesystem::rename(temporary, timelinePath_);
    } catch (const std::exception& error) {
        state.notice = std::string("not saved: ") + error.what();
        return false;
    }
    state.notice = Printf("saved %zu value%s to %s", state.edits.size(), state.edits.size() == 1 ? "" : "s",
                          timelinePath_.c_str());
    state.edits.clear();
    // The file now says what the run already shows: no reload for this change.
    std::string changed;
    watcher_.Changed(changed);
    return true;
}

void Session::HoldKey(int virtualKey, bool down) {
    // Keys are remembered apart from the run so that a restart can hold them again; without a run
    // the engine hears of them directly.
    if (down) heldKeys_.insert(virtualKey);
    else heldKeys_.erase(virtualKey);
    if (player_ != nullptr) player_->Run().HoldKey(virtualKey, down);
    else VorlamSetKeyState(virtualKey, down ? 1 : 0);
}

void Session::ReleaseKeys() {
    while (!heldKeys_.empty()) HoldKey(*heldKeys_.begin(), false);
}

void Session::CheckFiles() {
    std::string changed;
    if (!watcher_.Changed(changed)) return;
    // A reload keeps the time on screen, or starts at 0 when nothing is shown; a refused file
    // counts no reload.
    if (Load(timeline_ != nullptr && state.frame >= 0 ? state.time : 0.0)) {
        ++state.reloads;
        state.notice = "reloaded after a change of " + changed;
    }
}

void Session::ToggleRecording() {
    if (recorder_.Recording()) {
        StopRecording();
        return;
    }
    if (player_ == nullptr) return;
    std::error_code ignored;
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
    if (recorder_.Stop(error)) {
        state.recordings.push_back(recorder_.Path());
        state.notice = Printf("recorded %zu frames to %s", recorder_.Frames(), recorder_.Path().c_str());
    } else {
        state.notice = "recording not written: " + error;
    }
}

void Session::Screenshot() {
    if (backend_ == nullptr || state.frame < 0) return;
    std::vector<std::uint8_t> picture;
    backend_->ReadPicture(picture);
    // Named after the shown frame with five digits, so frame 42 gives frame_00042.png in outDir_.
    const std::string path = (std::filesystem::path(outDir_) / Printf("frame_%05d.png", state.frame)).string();
    try {
        std::filesystem::create_directories(outDir_);
        WritePng(path, picture, static_cast<int>(backend_->Width()), static_cast<int>(backend_->Height()));
    } catch (const std::exception& error) {
        state.notice = error.what();
        return;
    }
    state.screenshots.push_back(path);
    state.notice = "saved " + path;
}

double Session::ModuleSeconds() const { return player_ != nullptr ? player_->Run().RenderSeconds() : 0; }

void Session::Finish() {
    EndRun();
    // The run is gone, so keys still held are released in the engine itself.
    for (const int key : heldKeys_) VorlamSetKeyState(key, 0);
    heldKeys_.clear();
}

}  // namespace fxhost::studio
