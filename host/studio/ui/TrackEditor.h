// The track editor: every track of the timeline as a lane over one stretch of
// time that all lanes share (the wheel zooms it around the mouse, a drag on
// the scrollbar under a lane or a right / middle drag scrolls it), with the
// music's waveform, the bars and beats and the play head under the curve.
// Keys are selected (click, Shift+click, box drag), dragged in time and value,
// deleted, copied and pasted, set by a Ctrl+click, and shaped (a right click
// on a key: step / linear / smooth / ramp / bezier; a bezier key's handles set
// its slopes). Times set, dragged or pasted snap to a subdivision of the beat
// unless Shift is held. The editor only reads the session: every edit comes
// out as one PanelAction when the gesture ends, so that a drag is one undo
// step and one restart; while it goes on, the keys are shown where they go.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "PanelAction.h"
#include "host/studio/live/Session.h"
#include "host/studio/live/Soundtrack.h"
#include "host/studio/live/Waveform.h"

namespace fxhost::studio {

// The subdivisions of the beat that keys snap to, parts per beat, as the
// editor offers them (3, 6 and 12: triplets).
inline constexpr int kSnapParts[] = {1, 2, 3, 4, 6, 8, 12, 16};

// The grid keys snap to, seconds: 1/parts of a beat of 60/bpm s; without tempo
// (bpm <= 0), one frame (1/fps).
double SnapStep(double bpm, int parts, double fps);
// Where a key set, dragged or pasted at `seconds` lands: the nearest line of
// the grid of `step` seconds counted from 0 (a time halfway goes away from 0);
// `seconds` itself when `free` (Shift held) or without grid (step <= 0).
double SnapTime(double seconds, double step, bool free);

// Bar and beat, both counted from 1, of beats of 60/bpm s counted from 0 and
// `beatsPerBar` (>= 1) to a bar. Nothing without tempo (bpm <= 0).
struct BarBeat {
    long bar = 1;
    int beat = 1;
};
std::optional<BarBeat> BarBeatAt(double seconds, double bpm, int beatsPerBar);

class TrackEditor {
public:
    // Builds the editor in the current ImGui window: a line of tools, a line
    // about the music, then a lane per track. Appends the edits asked for.
    // Returns "id.key" of a lane clicked in this frame, else "". The lanes
    // show the waveform of `music`, binned from the samples it plays.
    std::string Draw(const Session& session, const Soundtrack& music, std::vector<PanelAction>& actions);
    // The height that Draw takes for `tracks` lanes, pixels (a frame of ImGui
    // under way).
    static float Height(std::size_t tracks);

    // Delete, Ctrl+C, Ctrl+V (`free`: Ctrl+Shift+V, not snapped). Each returns
    // what it did or why not, for the notice (empty when the edit appended
    // will say it).
    std::string DeleteSelected(const Session& session, std::vector<PanelAction>& actions) const;
    std::string Copy(const Session& session);
    std::string Paste(const Session& session, bool free, std::vector<PanelAction>& actions);

private:
    enum class Drag {
        None,
        Key,        // a left press on a key: a click, or a drag of the keys selected
        Empty,      // a left press beside the keys: a click seeks, a drag selects in a box
        Handle,     // a bezier handle: the slope
        Scroll,     // a right or middle drag
        Scrollbar,  // the strip under a lane
        Done,       // a Ctrl+click, carried out at the press
    };
    struct DragState {
        Drag kind = Drag::None;
        std::string lane;      // "id.key"
        int button = 0;        // ImGui's mouse button
        float fromX = 0, fromY = 0;
        bool moved = false;    // beyond ImGui's drag threshold
        bool shift = false;    // at the press
        std::size_t key = 0;   // Key: the key pressed; Handle: its key
        bool outHandle = true;
        bool wasSelected = false;   // Key: selected before the press
        bool onKey = false;         // Scroll: pressed on key `key`
        double lo = 0, hi = 1;      // the lane's values, kept while dragging
        double viewStart = 0;       // Scroll, Scrollbar: the view at the press
        double grab = 0;            // Scrollbar: seconds from the view's start to the mouse
        double seconds = 0, value = 0;  // Key: the move so far
        double slope = 0;               // Handle: the slope so far
    };
    struct Lane;

    void Toolbar(const Session& session, std::vector<PanelAction>& actions);
    void MusicLine(const Timeline& timeline);
    void DrawLane(const Session& session, const Track& track, std::vector<PanelAction>& actions,
                  std::string& clicked);
    void Press(const Session& session, const Track& track, const Lane& lane, std::vector<PanelAction>& actions);
    void Follow(const Session& session, const Track& track, const Lane& lane);
    void Release(const Session& session, const Track& track, const Lane& lane, std::vector<PanelAction>& actions);
    void KeyMenu(const Track& track, const std::string& field, std::vector<PanelAction>& actions);
    void Scrollbar(const Timeline& timeline, const std::string& field, float width);
    // The track as the gesture under way on its lane shows it (moved keys, a
    // slope); nothing while no gesture moves it, so the track itself is drawn.
    std::optional<Track> Dragged(const Track& track, const std::string& field) const;
    void SelectOnly(const std::string& field, std::vector<std::size_t> keys);
    double Step(const Timeline& timeline) const;
    void ClampView(const Timeline& timeline);

    // The stretch of time shown, seconds; span 0 until the first Draw.
    double viewStart_ = 0, viewSpan_ = 0;
    int snap_ = 3;  // into kSnapParts: 1/4 of a beat
    std::string lane_;                   // "id.key" of the lane last clicked
    std::vector<std::size_t> selected_;  // its keys selected, ascending
    std::vector<double> selectTimes_;    // keys to select once a paste is made
    DragState drag_;
    std::string menuLane_;  // the key whose menu is open
    std::size_t menuKey_ = 0;
    std::vector<TrackKey> clipboard_;
    MusicWaveform waveform_;
    std::vector<WaveSummary> columns_;  // this frame's waveform, a pixel column each
};

}  // namespace fxhost::studio
