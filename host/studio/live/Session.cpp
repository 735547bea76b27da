#include "Session.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TimelineEdits.h"
#include "host/model/Animatable.h"
#include "host/outputs/PngFile.h"
#include "host/model/Text.h"
#include "plugin/Engine.h"

namespace fxhost::studio {
namespace {

// Files that effects read without the engine's file operation (so the read
// observer never sees them), relative to the working directory.
struct FixedFile {
    const char* effect;
    const char* path;
};
constexpr FixedFile kFixedFiles[] = {{"Visor", "dat/cara.imh"}};

}  // namespace

Session::Session(std::string timelinePath, const EffectCatalog& catalog, std::string fontPath, std::string outDir)
    : timelinePath_(std::move(timelinePath)), catalog_(catalog), fontPath_(std::move(fontPath)),
      outDir_(std::move(outDir)) {
    watcher_.Watch(timelinePath_);
}

Session::~Session() { Finish(); }

void Session::FileRead(const char* fileName, void* session) {
    static_cast<Session*>(session)->watcher_.Watch(fileName);
}

int Session::FrameAt(double time) const {
    if (timeline_ == nullptr) return 0;
    const int frame = static_cast<int>(std::floor((time - timeline_->start) * timeline_->fps + 1e-6));
    return std::clamp(frame, 0, timeline_->FrameCount() - 1);
}

bool Session::Load(double time) {
    std::unique_ptr<Timeline> read;
    try {
        read = std::make_unique<Timeline>(ReadTimeline(timelinePath_, catalog_));
        if (read->FrameCount() == 0) throw TimelineError(timelinePath_ + ":1: the timeline has no frames");
    } catch (const TimelineError& error) {
        state.refusal = error.what();
        state.errors.push_back(state.refusal);
        return false;
    }
    EndRun();
    if (backend_ == nullptr || backend_->Width() != read->width || backend_->Height() != read->height)
        backend_ = std::make_unique<StudioBackend>(read->width, read->height, fontPath_);
    timeline_ = std::move(read);
    state.refusal.clear();
    state.edits.clear();
    state.trackEdits.clear();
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
        backend_->ReleaseRunResources();
    }
}

void Session::Restart(int frame) {
    if (timeline_ == nullptr) return;
    EndRun();
    watcher_.Clear();
    watcher_.Watch(timelinePath_);
    for (const InstanceSpec& instance : timeline_->instances)
        for (const FixedFile& file : kFixedFiles)
            if (instance.effect == file.effect) watcher_.Watch(file.path);
    player_ = std::make_unique<Player>(*timeline_, catalog_, *backend_);
    player_->GetRunner().SetProgramName("fxstudio");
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
    for (const int key : heldKeys_) player_->GetRunner().HoldKey(key, true);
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
    const double before = player_->GetRunner().RenderSeconds();
    player_->Draw(index, true);
    state.moduleMs = (player_->GetRunner().RenderSeconds() - before) * 1e3;
    state.frame = index;
    state.time = static_cast<float>(timeline_->FrameTime(index));
    ++state.framesShown;
    if (recorder_.Recording()) {
        fx::CameraRecord camera{};
        if (backend_->LastDrawnCamera(camera)) recorder_.Add(camera);  // none: nothing to record
    }
}

void Session::Seek(int frame) {
    if (player_ == nullptr) return;
    frame = std::clamp(frame, 0, timeline_->FrameCount() - 1);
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
        player_->GetRunner().SetParameter(id, key, text);
    } catch (const RunError& error) {
        state.notice = error.what();
        return false;
    }
    // The timeline keeps the value for restarts (the run holds its entries,
    // which stay in place).
    for (auto& instance : timeline_->instances) {
        if (instance.id != id) continue;
        if (IsPlacementKey(key)) {
            SetPlacement(key, text, instance.tStart, instance.tEnd, instance.priority);  // the run accepted it
        } else {
            const auto found = std::find_if(instance.parameters.begin(), instance.parameters.end(),
                                            [&](const ParameterSetting& setting) { return setting.key == key; });
            if (found != instance.parameters.end()) found->text = text;
            else instance.parameters.push_back({key, text, {}, false, 0});
        }
    }
    const auto same = std::find_if(state.edits.begin(), state.edits.end(),
                                   [&](const ValueEdit& edit) { return edit.id == id && edit.key == key; });
    if (same != state.edits.end()) same->text = text;
    else state.edits.push_back({id, key, text});
    state.notice = id + "." + key + " = " + text;
    // While paused the new value is seen at once: the frame on screen is
    // drawn again (its effects render the same time twice).
    if (!state.playing) Redraw();
    return true;
}

std::string Session::Value(const std::string& id, const std::string& key) const {
    if (player_ != nullptr) {
        const std::string live = player_->GetRunner().GetParameter(id, key);
        if (!live.empty()) return live;
    }
    if (const InstanceSpec* instance = timeline_ != nullptr ? timeline_->Find(id) : nullptr)
        for (const auto& setting : instance->parameters)
            if (setting.key == key) return setting.text;
    return {};
}

const Track* Session::FindTrack(const std::string& id, const std::string& key) const {
    if (timeline_ != nullptr)
        for (const Track& track : timeline_->tracks)
            if (track.id == id && track.key == key) return &track;
    return nullptr;
}

Track* Session::TrackOf(const std::string& id, const std::string& key) {
    return const_cast<Track*>(FindTrack(id, key));  // the timeline is the session's own
}

bool Session::SetTrackKey(const std::string& id, const std::string& key, const std::string& text) {
    const InstanceSpec* instance = timeline_ != nullptr ? timeline_->Find(id) : nullptr;
    const EffectInfo* info = instance != nullptr ? catalog_.Find(Utf8ToCp1252(instance->effect)) : nullptr;
    if (info == nullptr || !info->HasParameter(Utf8ToCp1252(key))) {
        state.notice = "no parameter " + id + "." + key;
        return false;
    }
    if (const std::string why = WhyNotAnimatable(instance->effect, key); !why.empty()) {
        state.notice = why;
        return false;
    }
    // The value's kind: the track's, or for a new track what the text reads as.
    TrackKey added;
    added.time = static_cast<float>(state.time);
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    const bool isNumber = !text.empty() && *end == '\0' && std::isfinite(number) && std::fabs(number) <= FLT_MAX;
    const bool isBoolean = text == "true" || text == "false";
    const Track* existing = FindTrack(id, key);
    const TrackKind kind = existing != nullptr ? existing->kind
                           : isBoolean         ? TrackKind::Boolean
                           : isNumber          ? TrackKind::Number
                                               : TrackKind::Text;
    if ((kind == TrackKind::Number && !isNumber) || (kind == TrackKind::Boolean && !isBoolean)) {
        state.notice = id + "." + key + "'s track holds " +
                       (kind == TrackKind::Number ? "numbers" : "true / false") + "; '" + text + "' is not one";
        return false;
    }
    added.number = kind == TrackKind::Boolean ? (text == "true" ? 1 : 0) : kind == TrackKind::Number ? number : 0;
    added.text = kind == TrackKind::Text ? text : std::string();
    added.interpolation = kind == TrackKind::Number ? Interpolation::Linear : Interpolation::Step;
    if (Track* track = TrackOf(id, key)) track->SetKey(added);
    else timeline_->tracks.push_back({id, key, kind, {added}, 0});
    TrackEdited(id, key, Printf("key at %.3f s", added.time));
    return true;
}

bool Session::RemoveTrackKey(const std::string& id, const std::string& key) {
    Track* track = TrackOf(id, key);
    if (track == nullptr) {
        state.notice = id + "." + key + " has no track";
        return false;
    }
    const double halfFrame = 0.5 / timeline_->fps;
    if (track->keys.size() == 1 && std::fabs(track->keys[0].time - state.time) <= halfFrame) {
        state.notice = id + "." + key + ": a track keeps its last key (remove the [[track]] in the file)";
        return false;
    }
    if (!track->RemoveKeyNear(state.time, halfFrame)) {
        state.notice = Printf("%s.%s has no key at %.3f s", id.c_str(), key.c_str(), static_cast<double>(state.time));
        return false;
    }
    TrackEdited(id, key, Printf("key at %.3f s removed", static_cast<double>(state.time)));
    return true;
}

void Session::TrackEdited(const std::string& id, const std::string& key, const std::string& what) {
    const std::string target = id + "." + key;
    if (std::find(state.trackEdits.begin(), state.trackEdits.end(), target) == state.trackEdits.end())
        state.trackEdits.push_back(target);
    state.notice = target + ": " + what;
    Restart(state.frame);  // the run holds the tracks' addresses: a changed list needs a new run
}

bool Session::Save() {
    if (state.edits.empty() && state.trackEdits.empty()) {
        state.notice = "nothing to save";
        return true;
    }
    std::vector<const Track*> tracks;
    for (const std::string& target : state.trackEdits) {
        const std::size_t dot = target.find('.');
        if (const Track* track = FindTrack(target.substr(0, dot), target.substr(dot + 1))) tracks.push_back(track);
    }
    try {
        std::ifstream in(timelinePath_, std::ios::binary);
        if (!in) throw TimelineError(timelinePath_ + ": cannot open the timeline file");
        std::ostringstream text;
        text << in.rdbuf();
        const std::string saved = ApplyEdits(text.str(), timelinePath_, state.edits, tracks);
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
    state.notice = Printf("saved %zu value%s and %zu track%s to %s", state.edits.size(),
                          state.edits.size() == 1 ? "" : "s", tracks.size(), tracks.size() == 1 ? "" : "s",
                          timelinePath_.c_str());
    state.edits.clear();
    state.trackEdits.clear();
    // The file now says what the run already shows: no reload for this change.
    std::string changed;
    watcher_.Changed(changed);
    return true;
}

void Session::HoldKey(int virtualKey, bool down) {
    if (down) heldKeys_.insert(virtualKey);
    else heldKeys_.erase(virtualKey);
    if (player_ != nullptr) player_->GetRunner().HoldKey(virtualKey, down);
    else VorlamSetKeyState(virtualKey, down ? 1 : 0);
}

void Session::ReleaseKeys() {
    while (!heldKeys_.empty()) HoldKey(*heldKeys_.begin(), false);
}

void Session::CheckFiles() {
    std::string changed;
    if (!watcher_.Changed(changed)) return;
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

void Session::Finish() {
    EndRun();
    for (const int key : heldKeys_) VorlamSetKeyState(key, 0);
    heldKeys_.clear();
}

}  // namespace fxhost::studio
