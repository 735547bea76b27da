// The studio's UI, built with Dear ImGui each frame: the panel (transport,
// reload refusals, recording, every instance with its parameters) and the
// overlay over the picture. It reads the session's state and acts only
// through the session's calls, the ones seeks and edits take everywhere.
#pragma once

#include <string>

#include "host/studio/live/PlaybackClock.h"
#include "host/studio/live/Session.h"

namespace fxhost::studio {

// Width of the panel at the window's right edge, pixels.
inline constexpr float kPanelWidth = 400;

class Panel {
public:
    // Builds the panel for this UI frame.
    void Draw(Session& session, const PlaybackClock& clock);
    // Builds the overlay over the picture area (the window minus the panel).
    void DrawOverlay(const Session& session, const PlaybackClock& clock, double frameMs);

    // The value the track keys (Ctrl+K) take: the field being typed in, with
    // its text so far, else the field last touched; an empty id when none.
    struct KeyTarget {
        std::string id, key, text;
    };
    KeyTarget TargetOfKeys(const Session& session) const;

private:
    void Transport(Session& session, const PlaybackClock& clock);
    void Instances(Session& session);
    void Parameter(Session& session, const std::string& id, const std::string& effect, const std::string& key);
    void TrackRow(Session& session, const std::string& id, const std::string& effect, const std::string& key);

    std::string editing_;  // "id.key" of the field being typed in
    std::string draft_;    // its text so far
    std::string touched_;  // "id.key" of the field last typed in, clicked or keyed
    float seekTime_ = 0;   // the slider while it is dragged
    bool seeking_ = false;
};

}  // namespace fxhost::studio
