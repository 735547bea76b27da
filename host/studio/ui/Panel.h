// The studio's UI, built with Dear ImGui each frame: the panel (transport,
// reload refusals, recording, every instance with its parameters, and the
// track editor at its foot) and the overlay over the picture. It only reads the session; what the user asks for
// comes out as actions, which fxstudio carries out exactly as it does the
// keys' commands.
#pragma once

#include <string>
#include <vector>

#include "PanelAction.h"
#include "StudioKeys.h"
#include "TrackEditor.h"
#include "host/studio/live/PlaybackClock.h"
#include "host/studio/live/Session.h"

namespace fxhost::studio {

// Width of the panel at the window's right edge, pixels.
inline constexpr float kPanelWidth = 400;

class Panel {
public:
    // Builds the panel for this UI frame; appends what the user asked for.
    // The track editor draws `music`'s waveform.
    void Draw(const Session& session, const PlaybackClock& clock, const Soundtrack& music,
              std::vector<PanelAction>& actions);
    // Builds the overlay over the picture area (the window minus the panel).
    void DrawOverlay(const Session& session, const PlaybackClock& clock, double frameMs);

    // The value the track keys (Ctrl+K) take: the field being typed in, with
    // its text so far, else the field last touched; an empty id when none.
    struct KeyTarget {
        std::string id, key, text;
    };
    KeyTarget TargetOfKeys(const Session& session) const;

    // The track editor at the panel's foot: its selection and clipboard are
    // what Delete, Ctrl+C and Ctrl+V act on.
    TrackEditor& Tracks() { return tracks_; }

private:
    void Transport(const Session& session, const PlaybackClock& clock);
    void Instances(const Session& session);
    void Parameter(const Session& session, const std::string& id, const EffectInfo& effect, const std::string& key);
    void TrackRow(const Session& session, const std::string& id, const EffectInfo& effect, const std::string& key);
    void Ask(Command command) { actions_->push_back(PanelAction::Run(command)); }

    std::vector<PanelAction>* actions_ = nullptr;  // of the Draw under way

    std::string editing_;  // "id.key" of the field being typed in
    std::string draft_;    // its text so far
    std::string touched_;  // "id.key" of the field last typed in, clicked or keyed
    // The field left without Enter in this UI frame, with its text: the Key
    // button's click takes the focus from the field before it is seen.
    struct LeftDraft {
        std::string field, text;
    };
    LeftDraft left_;
    float seekTime_ = 0;   // the slider while it is dragged
    bool seeking_ = false;
    TrackEditor tracks_;
};

}  // namespace fxhost::studio
