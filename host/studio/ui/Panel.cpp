/*
 * Draws the studio's ImGui panel, fixed to the right edge of the main viewport, and a small
 * overlay at the top left, reading a Session it never changes. Buttons and entered values do
 * nothing here themselves: they become PanelAction entries in the caller's `actions`. These are
 * reached through actions_, which Draw points at that vector for the frame and clears afterwards,
 * so Transport, Instances, Parameter and TrackRow run only inside Draw. Field focus is kept across
 * frames in editing_, draft_, touched_ and left_, and TargetOfKeys reads them to choose the
 * parameter and text that key commands act on.
 */
#include "Panel.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "host/model/ParameterRules.h"
#include "host/model/Text.h"

namespace fxhost::studio {
namespace {

// Red for refusals and recording, amber for warnings and unsaved edits, grey for quiet status.
const ImVec4 kRed{1.0f, 0.45f, 0.4f, 1};
const ImVec4 kAmber{1.0f, 0.75f, 0.3f, 1};
const ImVec4 kGrey{0.6f, 0.6f, 0.6f, 1};

}  // namespace

void Panel::Draw(const Session& session, const PlaybackClock& clock, const Soundtrack& music,
                 std::vector<PanelAction>& actions) {
    actions_ = &actions;
    // left_ lasts only through the frame in which a field lost focus without Enter; each Draw
    // forgets it.
    left_ = {};
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x - kPanelWidth, viewport->Pos.y));
    ImGui::SetNextWindowSize(ImVec2(kPanelWidth, viewport->Size.y));
    ImGui::Begin("fxstudio", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoTitleBar);
    const StudioState& state = session.state;
    // The track editor keeps the panel's foot, as tall as its lanes (the rest
    // scrolls above it) but never more than 60% of the panel.
    const std::size_t lanes = session.CurrentTimeline() != nullptr ? session.CurrentTimeline()->tracks.size() : 0;
    // Example: lanes wanting 300 pixels with 400 available give min(300, 240) = 240.
    const float editorHeight = std::min(TrackEditor::Height(lanes), 0.6f * ImGui::GetContentRegionAvail().y);
    // A negative height leaves that many pixels below this child, which is where the "tracks"
    // child goes.
    ImGui::BeginChild("settings", ImVec2(0, -editorHeight));
    if (!state.refusal.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, kRed);
        ImGui::TextWrapped("%s", state.refusal.c_str());
        ImGui::PopStyleColor();
        ImGui::TextDisabled("the last good run goes on; the file is read again when it changes");
        ImGui::Separator();
    }
    Transport(session, clock);
    ImGui::Separator();
    if (session.Recording())
        ImGui::TextColored(kRed, "REC %s  %zu frames (F9 stops)", session.RecordingPath().c_str(),
                           session.RecordedFrames());
    else
        ImGui::TextDisabled("F9 records the camera of a flown CamReader");
    // Counts the document's unsaved value edits and track edits.
    const std::size_t edits = session.Document().Edits().size(), tracks = session.Document().TrackEdits().size();
    if (edits != 0 || tracks != 0)
        ImGui::TextColored(kAmber, "%zu edited value%s, %zu track%s: Ctrl+S writes them into the file", edits,
                           edits == 1 ? "" : "s", tracks, tracks == 1 ? "" : "s");
    if (!state.notice.empty()) ImGui::TextWrapped("%s", state.notice.c_str());
    ImGui::Separator();
    Instances(session);
    if (ImGui::CollapsingHeader("Keys")) {
        for (const KeyBinding& binding : KeyBindings()) {
            ImGui::Text("%-7s", binding.name);
            ImGui::SameLine();
            ImGui::TextWrapped("%s", binding.description);
        }
        ImGui::TextWrapped("Other keys (letters, digits, arrows, Page Up / Down, Enter, Escape) go to the "
                           "effects while the picture has the keyboard.");
        ImGui::TextWrapped("Track editor: click a key to select it (Shift+click adds, a drag beside the keys boxes "
                           "them), drag keys in time and value, Ctrl+click sets a key; a click beside the keys "
                           "moves the play head there. Times snap to the beat's part chosen, not with Shift held. "
                           "Right click on a key: how it moves on (bezier: drag its handles). Wheel: zoom; "
                           "Shift+wheel, a right or middle drag or the bar under a lane: scroll.");
    }
    ImGui::EndChild();
    ImGui::BeginChild("tracks");
    // A field clicked in the track editor becomes the touched one, so the Key commands then act on
    // its parameter.
    if (const std::string clicked = tracks_.Draw(session, music, actions); !clicked.empty()) touched_ = clicked;
    ImGui::EndChild();
    ImGui::End();
    // Cleared once the frame is drawn; the helpers that push actions are only valid while it is
    // set.
    actions_ = nullptr;
}

void Panel::Transport(const Session& session, const PlaybackClock& clock) {
    const StudioState& state = session.state;
    const Timeline* timeline = session.CurrentTimeline();
    if (ImGui::Button(state.playing ? "Pause" : "Play")) Ask(Command::PlayPause);
    ImGui::SameLine();
    if (ImGui::Button("Step")) Ask(Command::Step);
    ImGui::SameLine();
    if (ImGui::Button("Home")) Ask(Command::Home);
    ImGui::SameLine();
    if (ImGui::Button("Restart")) Ask(Command::Restart);
    ImGui::SameLine();
    bool loop = state.loop;
    if (ImGui::Checkbox("Loop", &loop)) Ask(Command::Loop);
    // Without a timeline only the buttons are shown; the slider needs the first and last frame
    // times.
    if (timeline == nullptr) return;

    const float first = static_cast<float>(timeline->start);
    const float last = static_cast<float>(timeline->FrameTime(timeline->FrameCount() - 1));
    // While the slider is held, its own value is kept; otherwise it follows the playing time.
    if (!seeking_) seekTime_ = state.time;
    ImGui::SetNextItemWidth(-1);
    ImGui::SliderFloat("##time", &seekTime_, first, last, "%.2f s");
    // Whether the slider is active on this frame decides where next frame's value comes from: the
    // slider itself or the state.
    seeking_ = ImGui::IsItemActive();
    // Seeking back restarts the run: only once the slider is let go.
    if (ImGui::IsItemDeactivatedAfterEdit())
        actions_->push_back(PanelAction::SeekTo(session.FrameAt(seekTime_)));
    ImGui::Text("frame %d of %d   %.3f s   %ux%u at %g fps", state.frame, timeline->FrameCount(),
                static_cast<double>(state.time), timeline->width, timeline->height, timeline->fps);
    // The behind warning shows only while playing; otherwise the clock's source and the audio
    // state are shown.
    if (state.playing && clock.Behind())
        ImGui::TextColored(kAmber, "behind: drawing %.1f of %g fps, frames passed to keep up", clock.ShownPerSecond(),
                           timeline->fps);
    else
        ImGui::TextDisabled("%s, clock: %s (audio: %s)", state.playing ? "playing" : "paused", state.clock.c_str(),
                            state.audio.c_str());
    ImGui::TextDisabled("late frames %d   passed %d   effects %.2f ms", clock.LateFrames(), state.passed,
                        state.moduleMs);
    // Sync details appear unless sync is off; any state other than connected is amber, and only
    // the newest log line is shown.
    if (state.sync != "off") {
        ImGui::TextColored(state.sync == "connected" ? kGrey : kAmber, "sync editor: %s, %zu keys", state.sync.c_str(),
                           state.syncKeys);
        if (!state.syncLog.empty()) ImGui::TextDisabled("%s", state.syncLog.back().c_str());
    }
    if (state.exact) ImGui::TextDisabled("picture exact");
    else ImGui::TextColored(kAmber, "picture: %s (Shift+F5 draws it exactly)", state.picture.c_str());
}

void Panel::Instances(const Session& session) {
    const Timeline* timeline = session.CurrentTimeline();
    if (timeline == nullptr) return;
    for (const InstanceSpec& instance : timeline->instances) {
        // After ###, ImGui takes the id alone as the header's identity, so a header stays open
        // while its range or priority is edited.
        const std::string title = Printf("%s  %s  [%g, %g)  priority %g###%s", instance.id.c_str(),
                                         instance.effect.c_str(), static_cast<double>(instance.tStart),
                                         static_cast<double>(instance.tEnd), static_cast<double>(instance.priority),
                                         instance.id.c_str());
        if (!ImGui::CollapsingHeader(title.c_str())) continue;
        // The catalog is searched by the CP-1252 form of the effect name, and its parameter names
        // are turned back into UTF-8 below.
        const EffectInfo* info = session.Catalog().Find(Utf8ToCp1252(instance.effect));
        if (info == nullptr) continue;  // the reader accepted it: the catalog has it
        ImGui::PushID(instance.id.c_str());
        // Time range and priority come first, in this order, whatever the order the effect lists
        // them in.
        for (const std::string& key : std::vector<std::string>{"TStart", "TEnd", "Priority"})
            Parameter(session, instance.id, *info, key);
        // Settings that refer to other instances are shown but not edited: the key and the ids it
        // refers to.
        for (const ParameterSetting& setting : instance.parameters)
            if (setting.object) {
                std::string links;
                for (const auto& id : setting.references) links += (links.empty() ? "" : ", ") + id;
                ImGui::TextDisabled("%s -> %s", setting.key.c_str(), links.c_str());
            }
        // Seeded with the three keys drawn above, so the catalog's list does not show them twice;
        // a name the catalog repeats is also shown once.
        std::vector<std::string> seen{"TStart", "TEnd", "Priority"};
        for (const ParameterInfo& parameter : info->parameters) {
            const std::string key = Cp1252ToUtf8(parameter.name);
            // Only keys whose role is a plain value get a field.
            if (RuleOf(*info, key).role != ParameterRole::Value ||
                std::find(seen.begin(), seen.end(), key) != seen.end())
                continue;
            seen.push_back(key);
            Parameter(session, instance.id, *info, key);
        }
        ImGui::PopID();
    }
}

void Panel::Parameter(const Session& session, const std::string& id, const EffectInfo& effect,
                      const std::string& key) {
    const std::string field = id + "." + key;
    const std::string current = session.Value(id, key);
    const ParameterRule rule = RuleOf(effect, key);
    const auto edit = [&](const std::string& text) {
        actions_->push_back(PanelAction::Set(id, key, text));
    };
    // Keys are unique within the instance's ID scope, so every field can share the label ##value.
    ImGui::PushID(key.c_str());
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(key.c_str());
    ImGui::SameLine(110);
    // Parameters read only at Init get a narrower field, leaving room for the F5 hint beside it.
    ImGui::SetNextItemWidth(rule.readAtInit ? 150 : -1);
    if (rule.kind == ValueKind::Truth) {
        // Any text but "true" shows as unchecked; a click sends "true" or "false" at once.
        bool on = current == "true";
        if (ImGui::Checkbox("##value", &on)) {
            touched_ = field;
            edit(on ? "true" : "false");
        }
    } else {
        // While this field is being edited, the draft is shown instead of the session's value, so
        // a new value from the session does not overwrite what is being typed.
        std::string text = editing_ == field ? draft_ : current;
        // With EnterReturnsTrue nothing is sent until Enter; typing only changes the draft.
        const bool entered = ImGui::InputText("##value", &text, ImGuiInputTextFlags_EnterReturnsTrue);
        if (ImGui::IsItemActive()) {
            editing_ = field;
            touched_ = field;
            draft_ = text;
        } else if (editing_ == field) {
            // Left without Enter: the edit is dropped, but a click on this
            // field's Key button (which is what took the focus) keys it.
            editing_.clear();
            left_ = {field, draft_};
        }
        if (entered) {
            editing_.clear();
            edit(text);  // the document refuses a text of another kind, in the notice
        }
    }
    if (rule.readAtInit) {
        ImGui::SameLine();
        ImGui::TextColored(kGrey, "read at Init: F5");
    }
    TrackRow(session, id, effect, key);
    ImGui::PopID();
}

void Panel::TrackRow(const Session& session, const std::string& id, const EffectInfo& effect,
                     const std::string& key) {
    // Parameters that no track may drive get no Key row.
    if (!WhyNotAnimatable(effect, key).empty()) return;
    const Track* track = session.FindTrack(id, key);
    const std::string field = id + "." + key;
    // Indented to the value column that SameLine(110) sets above.
    ImGui::Indent(110);
    // Its curve is drawn in the track editor below.
    if (track != nullptr) {
        ImGui::TextDisabled("track: %zu key%s", track->keys.size(), track->keys.size() == 1 ? "" : "s");
        ImGui::SameLine();
    }
    // As Ctrl+K and Ctrl+Delete, on this field.
    if (ImGui::SmallButton("Key")) {
        // touched_ is set before asking, so the command acts on this field and not on the last one
        // focused.
        touched_ = field;
        Ask(Command::TrackKey);
    }
    if (track != nullptr) {
        ImGui::SameLine();
        if (ImGui::SmallButton("Delete key")) {
            touched_ = field;
            Ask(Command::DeleteTrackKey);
        }
    }
    ImGui::Unindent(110);
}

Panel::KeyTarget Panel::TargetOfKeys(const Session& session) const {
    // A field being edited wins over the last one touched.
    const std::string& field = !editing_.empty() ? editing_ : touched_;
    std::string id, key;
    // When the field does not split into an id and a key, or is empty, the value edited last in
    // the document is used instead.
    if (const std::optional<ParameterName> name = SplitParameterName(field)) {
        id = name->id;
        key = name->key;
    } else if (!session.Document().Edits().empty()) {  // a value edited from the command line
        id = session.Document().Edits().back().id;
        key = session.Document().Edits().back().key;
    } else {
        return {};
    }
    // The text is the draft while editing, the text of a field just left without Enter, and
    // otherwise the value the session holds.
    if (!editing_.empty()) return {id, key, draft_};
    if (!left_.field.empty() && left_.field == field) return {id, key, left_.text};
    return {id, key, session.Value(id, key)};
}

void Panel::DrawOverlay(const Session& session, const PlaybackClock& clock, double frameMs) {
    const StudioState& state = session.state;
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::SetNextWindowBgAlpha(0.55f);
    ImGui::Begin("overlay", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    std::string beat;
    // The bar and beat appear only when BarBeatAt gives one for this time, tempo and bar length.
    if (const Timeline* timeline = session.CurrentTimeline())
        if (const std::optional<BarBeat> at = BarBeatAt(state.time, timeline->bpm, timeline->beatsPerBar))
            beat = Printf("  bar %ld.%d", at->bar, at->beat);
    ImGui::Text("%.3f s%s   frame %d   %.1f fps drawn", static_cast<double>(state.time), beat.c_str(), state.frame,
                clock.ShownPerSecond());
    ImGui::Text("effects %.2f ms   frame %.2f ms   late %d", state.moduleMs, frameMs, clock.LateFrames());
    ImGui::Text("clock: %s   picture: %s", state.clock.c_str(), state.picture.c_str());
    // Without a backend, the face counts and messages are left out.
    if (const StudioBackend* backend = session.Backend()) {
        std::string faces;
        for (const std::uint32_t count : backend->ShapeFaceCounts()) faces += (faces.empty() ? "" : ", ") + std::to_string(count);
        ImGui::Text("faces %s", faces.empty() ? "(no shapes)" : faces.c_str());
        const auto& messages = backend->Reported();
        // Up to the six newest messages, oldest first; when there are fewer, all of them.
        const std::size_t shown = std::min<std::size_t>(messages.size(), 6);
        for (std::size_t i = messages.size() - shown; i < messages.size(); ++i)
            ImGui::TextColored(kAmber, "%s", messages[i].Line().c_str());
    }
    if (session.Recording()) ImGui::TextColored(kRed, "REC %zu frames", session.RecordedFrames());
    ImGui::End();
}

}  // namespace fxhost::studio
