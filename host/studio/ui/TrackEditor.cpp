/*
 * Builds the panel's track editor: one lane per track of the current timeline, each showing the
 * music's waveform, the bar and beat grid, the curve or the texts, keys and bezier handles, the
 * play head and a scrollbar, all sharing one view of the piece (viewStart_, viewSpan_). A mouse
 * gesture runs Press when a lane is activated, Follow while it is held and Release when let go,
 * with its state in drag_; while a drag lasts the lane draws a moved copy of the track. The
 * session is never changed here: edits and seeks go out as PanelActions in the caller's list. The
 * selection (lane_ plus ascending indices in selected_) is checked against the track each frame,
 * since undo, a reload or a refused paste can change it, and pasted keys are found again by their
 * times through selectTimes_.
 */
#include "TrackEditor.h"

#include <imgui.h>
#include <imgui_internal.h>  // SetItemUsingMouseWheel: the wheel zooms a lane instead of scrolling the panel

#include <algorithm>
#include <cmath>
#include <iterator>

#include "host/model/Text.h"

namespace fxhost::studio {
namespace {

// Height of a lane's canvas; its scrollbar sits below it.
constexpr float kLaneHeight = 72;       // pixels
constexpr float kScrollbarHeight = 8;   // pixels
constexpr float kKeyRadius = 3.5f;      // pixels
// Compared squared in Near and KeyUnder.
constexpr float kPickRadius = 6;        // how near a press must be to a key or a handle, pixels
// Every handle is drawn this long whatever its slope; only its direction carries the slope.
constexpr float kHandleLength = 32;     // pixels
// Keeps a mostly sideways drag of a number key from changing its value.
constexpr float kValueDeadZone = 5;     // pixels up or down before a dragged key's value moves
// Also sets the bar stride and, doubled, the least gap for snapping lines.
constexpr float kMinLineGap = 6;        // pixels between grid lines drawn
// Unless the piece is shorter, in which case ClampView lets the whole piece be the least span.
constexpr double kMinSpan = 0.02;       // seconds shown at the deepest zoom
// The span shrinks by this factor per notch up and grows by it per notch down.
constexpr double kWheelZoom = 1.25;     // per notch of the wheel
constexpr double kWheelScroll = 0.1;    // of the view per notch with Shift
// Pasted keys are matched to selectTimes_ within a tenth of a millisecond.
constexpr double kSameTime = 1e-4;      // seconds: a key pasted is found again by its time
// Added both above and below the fitted range, so a curve never touches the lane's edges.
constexpr double kValueMargin = 0.12;   // of the values' range, above and below

// Each name labels the entry of kSnapParts at the same index; the assert keeps their counts equal,
// since snap_ indexes both.
const char* const kSnapNames[] = {"1", "1/2", "1/3", "1/4", "1/6", "1/8", "1/12", "1/16"};
static_assert(std::size(kSnapNames) == std::size(kSnapParts));
// The key menu lists the interpolations in this order.
constexpr Interpolation kModes[] = {Interpolation::Step, Interpolation::Linear, Interpolation::Smooth,
                                    Interpolation::Ramp, Interpolation::Bezier};

const ImU32 kBackground = IM_COL32(22, 24, 28, 255);
const ImU32 kPeak = IM_COL32(52, 62, 80, 255);
const ImU32 kRms = IM_COL32(78, 96, 126, 255);
const ImU32 kBarLine = IM_COL32(170, 170, 180, 120);
const ImU32 kBeatLine = IM_COL32(170, 170, 180, 50);
const ImU32 kSnapLine = IM_COL32(170, 170, 180, 20);
const ImU32 kCurve = IM_COL32(120, 200, 255, 255);
const ImU32 kKey = IM_COL32(255, 191, 77, 255);
const ImU32 kSelected = IM_COL32(255, 255, 255, 255);
const ImU32 kHandle = IM_COL32(205, 130, 255, 255);
const ImU32 kPlayHead = IM_COL32(255, 115, 102, 255);
const ImU32 kLabel = IM_COL32(200, 200, 200, 255);
const ImU32 kDim = IM_COL32(130, 130, 140, 255);
const ImU32 kBox = IM_COL32(255, 255, 255, 90);
const ImU32 kThumb = IM_COL32(110, 110, 125, 255);
const ImVec4 kAmber{1.0f, 0.75f, 0.3f, 1};

// Needs `sorted` ascending; SelectOnly keeps selected_ so.
bool Contains(const std::vector<std::size_t>& sorted, std::size_t index) {
    return std::binary_search(sorted.begin(), sorted.end(), index);
}

// A step for values dragged: a power of ten near one pixel's worth, so that
// a drag gives 0.93 rather than 0.92741.
double ValueStep(double perPixel) { return std::pow(10.0, std::floor(std::log10(std::max(perPixel, 1e-12)))); }

}  // namespace

// Example: 120 bpm in quarters gives 60 / 120 / 4 = 0.125 s. Without a tempo a grid step is one
// frame, 1/30 s at 30 fps; without either it is 0, and SnapTime then leaves times alone.
double SnapStep(double bpm, int parts, double fps) {
    if (bpm > 0 && parts > 0) return 60.0 / bpm / parts;
    return fps > 0 ? 1.0 / fps : 0.0;
}

// The negated test also passes a NaN step through unsnapped. Example: 1.30 s on a 0.125 s grid
// gives round(10.4) = 10, so 1.25 s.
double SnapTime(double seconds, double step, bool free) {
    if (free || !(step > 0)) return seconds;
    return std::round(seconds / step) * step;
}

// Bars and beats count from 1. Example: 2.6 s at 120 bpm, 4 per bar: beats = floor(5.2001) = 5,
// bar = floor(5 / 4) = 1, giving bar 2, beat 5 - 4 + 1 = 2.
std::optional<BarBeat> BarBeatAt(double seconds, double bpm, int beatsPerBar) {
    // The negated test also turns away a NaN tempo.
    if (!(bpm > 0) || beatsPerBar < 1) return std::nullopt;
    // A frame's time, rounded to a float, may fall a hair before its beat: a
    // float's step at 300 s is 3e-5 s.
    const double beats = std::floor(seconds * bpm / 60 + 1e-4);
    const double bar = std::floor(beats / beatsPerBar);
    return BarBeat{static_cast<long>(bar) + 1, static_cast<int>(beats - bar * beatsPerBar) + 1};
}

// One lane as drawn in this frame: its canvas on screen and what it maps.
struct TrackEditor::Lane {
    // Also the ImGui id scope of the lane's widgets and the value of lane_ when it holds the
    // selection.
    std::string field;  // "id.key"
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double start = 0, span = 1;  // seconds
    // Fitted by FitValues, or frozen from drag_ while a key or handle is dragged.
    double lo = 0, hi = 1;       // values at the bottom and the top
    TrackKind kind = TrackKind::Number;

    // X and T are inverses over the view; Y puts hi at the top edge, since screen y grows
    // downward.
    float X(double t) const { return x0 + static_cast<float>((t - start) / span) * (x1 - x0); }
    double T(float x) const { return start + static_cast<double>(x - x0) / (x1 - x0) * span; }
    float Y(double v) const { return y1 - static_cast<float>((v - lo) / (hi - lo)) * (y1 - y0); }
    double SecondsPerPixel() const { return span / (x1 - x0); }
    double ValuePerPixel() const { return (hi - lo) / (y1 - y0); }
    ImVec2 Point(const Track& track, std::size_t i) const {
        const TrackKey& key = track.keys[i];
        // Text keys have no value and sit on the lane's middle line.
        return {X(key.time), kind == TrackKind::Text ? (y0 + y1) / 2 : Y(key.number)};
    }
    // The end of the handle of key `i` (out: towards the next key), or
    // nothing when the key has none there.
    std::optional<ImVec2> Handle(const Track& track, std::size_t i, bool out) const {
        // Handles exist only on number tracks.
        if (kind != TrackKind::Number) return std::nullopt;
        // A key's out slope shapes the segment after it, the one its own interpolation governs;
        // its in slope shapes the segment before, governed by the previous key.
        const bool has = out ? i + 1 < track.keys.size() && track.keys[i].interpolation == Interpolation::Bezier
                             : i > 0 && track.keys[i - 1].interpolation == Interpolation::Bezier;
        if (!has) return std::nullopt;
        const double slope = out ? track.OutSlopeAt(i) : track.InSlopeAt(i);
        // The tangent in pixels: one second across, `slope` values up.
        const float dx = static_cast<float>(1 / SecondsPerPixel()), dy = static_cast<float>(-slope / ValuePerPixel());
        // The direction is normalised and scaled to kHandleLength; the in handle points the other
        // way, to the left.
        const float length = std::sqrt(dx * dx + dy * dy), sign = out ? 1.0f : -1.0f;
        const ImVec2 at = Point(track, i);
        return ImVec2(at.x + sign * dx / length * kHandleLength, at.y + sign * dy / length * kHandleLength);
    }
    // The key under `at` (the nearest within reach), if any.
    std::optional<std::size_t> KeyUnder(const Track& track, ImVec2 at) const;
    // lo and hi: the values of a number track over the view, from its keys
    // and its curve at every pixel column, with a margin; room around a flat one.
    void FitValues(const Track& track);
};

namespace {

bool Near(ImVec2 a, ImVec2 b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) <= kPickRadius * kPickRadius;
}

}  // namespace

// Starts from the pick radius, so nothing farther than 6 px is found; on equal distances the later
// key wins, as the test is <=.
std::optional<std::size_t> TrackEditor::Lane::KeyUnder(const Track& track, ImVec2 at) const {
    std::optional<std::size_t> best;
    float bestDistance = kPickRadius * kPickRadius;
    for (std::size_t i = 0; i < track.keys.size(); ++i) {
        const ImVec2 p = Point(track, i);
        const float d = (p.x - at.x) * (p.x - at.x) + (p.y - at.y) * (p.y - at.y);
        if (d <= bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void TrackEditor::Lane::FitValues(const Track& track) {
    // Truth values get fixed room around 0 and 1.
    if (track.kind == TrackKind::Boolean) {
        lo = -0.25;
        hi = 1.25;
        return;
    }
    // Text lanes use no values; Point puts their keys on the middle line.
    if (track.kind == TrackKind::Text) {
        lo = 0;
        hi = 1;
        return;
    }
    // Reads front(), so a number track reaching here needs at least one key.
    lo = hi = track.keys.front().number;
    // Every key counts, even off-screen ones, so the range does not jump while scrolling past
    // them.
    for (const TrackKey& key : track.keys) {
        lo = std::min(lo, key.number);
        hi = std::max(hi, key.number);
    }
    // Sampling the curve per pixel column catches smooth and bezier segments overshooting their
    // keys.
    for (float x = x0; x <= x1; x += 1) {
        const double v = track.NumberAt(T(x));
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // A flat track gets room of half its value or at least 1: all keys at 3 give 1.5 to 4.5, then
    // the margin 0.36 gives 1.14 to 4.86.
    if (hi - lo < 1e-9) {
        const double room = std::max(1.0, std::fabs(lo) * 0.5);
        lo -= room;
        hi += room;
    }
    const double margin = (hi - lo) * kValueMargin;
    lo -= margin;
    hi += margin;
}

// The toolbar and music lines, then one lane with its scrollbar per track; at least one lane's
// room so the "No tracks yet" line fits.
float TrackEditor::Height(std::size_t tracks) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float lane = kLaneHeight + kScrollbarHeight + 2 * style.ItemSpacing.y;
    return style.ItemSpacing.y + 2 * ImGui::GetFrameHeightWithSpacing() +
           static_cast<float>(std::max<std::size_t>(tracks, 1)) * lane;
}

// snap_ chooses the part of a beat; with no tempo SnapStep gives a frame.
double TrackEditor::Step(const Timeline& timeline) const {
    return SnapStep(timeline.bpm, kSnapParts[snap_], timeline.fps);
}

// A span of zero, negative or NaN shows the whole piece; that is how "Whole" and a first call
// reset the view.
void TrackEditor::ClampView(const Timeline& timeline) {
    // The 1e-3 floor keeps a zero-length piece from giving a zero span to divide by.
    const double whole = std::max(timeline.end - timeline.start, 1e-3);
    if (!(viewSpan_ > 0)) {
        viewStart_ = timeline.start;
        viewSpan_ = whole;
    }
    // The span is clamped before the start, so the start's upper bound uses the span actually
    // kept.
    viewSpan_ = std::clamp(viewSpan_, std::min(kMinSpan, whole), whole);
    viewStart_ = std::clamp(viewStart_, timeline.start, timeline.end - viewSpan_);
}

// Sorting and removing duplicates keeps the order Contains' binary search and the MoveKeys and
// DeleteKeys indices rely on.
void TrackEditor::SelectOnly(const std::string& field, std::vector<std::size_t> keys) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    lane_ = field;
    selected_ = std::move(keys);
}

// Returns the field of the lane pressed in this frame, else empty.
std::string TrackEditor::Draw(const Session& session, const Soundtrack& music, std::vector<PanelAction>& actions) {
    const Timeline* timeline = session.CurrentTimeline();
    if (timeline == nullptr) return {};
    // The waveform is read again only when the music's path changes.
    if (music.Path() != waveform_.Path()) waveform_.Follow(music.Path(), music.Music(), music.Error());
    ClampView(*timeline);
    // While playing, the view pages along with the play head.
    const double head = session.state.time;
    // Not during a gesture, so the lane's mapping stays as it was at the press; the head lands a
    // tenth of the view in from the left.
    if (session.state.playing && drag_.kind == Drag::None && (head < viewStart_ || head > viewStart_ + viewSpan_)) {
        viewStart_ = head - 0.1 * viewSpan_;
        ClampView(*timeline);
    }

    Toolbar(session, actions);
    MusicLine(*timeline);
    // The selection and the gesture belong to a lane; they go with it.
    const Track* active = nullptr;
    // A lane name that no longer splits or finds its track leaves the selection with no track.
    if (!lane_.empty())
        if (const std::optional<ParameterName> name = SplitParameterName(lane_))
            active = session.FindTrack(name->id, name->key);
    const bool holdsKey = drag_.kind == Drag::Key || drag_.kind == Drag::Handle;
    // A held key or handle whose index no longer exists ends the gesture, so Follow and Dragged
    // never index past the keys.
    if (holdsKey && (active == nullptr || drag_.lane != lane_ || drag_.key >= active->keys.size()))
        drag_ = {};  // an undo or a reload under the mouse took the key away
    if (active == nullptr) {
        selected_.clear();
        selectTimes_.clear();
    } else {
        // Undo, a reload or a refused paste can leave fewer keys.
        std::erase_if(selected_, [&](std::size_t i) { return i >= active->keys.size(); });
        // selectTimes_ is used up in this Draw: keys found at those times become the selection,
        // and none found leave it as it stands.
        if (!selectTimes_.empty()) {
            std::vector<std::size_t> pasted;
            for (std::size_t i = 0; i < active->keys.size(); ++i)
                for (const double t : selectTimes_)
                    if (std::fabs(active->keys[i].time - t) < kSameTime) pasted.push_back(i);
            if (!pasted.empty()) selected_ = pasted;
            selectTimes_.clear();
        }
    }

    std::string clicked;
    // Returns before any lane is drawn, so no gesture or scroll can start.
    if (timeline->tracks.empty()) {
        ImGui::TextDisabled("No tracks yet: Key (Ctrl+K) on a parameter makes one.");
        return clicked;
    }
    // The waveform of this frame's view, one summary per pixel column; every
    // lane has the same width and view.
    const float width = ImGui::GetContentRegionAvail().x;
    // Zeroed summaries when the waveform is not ready yet; the lanes then draw no wave.
    columns_.assign(static_cast<std::size_t>(std::max(0.0f, width)), WaveSummary{});
    if (const Waveform* wave = waveform_.Ready()) {
        // Computed once here and shared by every lane.
        const double perColumn = viewSpan_ / std::max(1.0f, width);
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            // The music's own time: with a musicOffset of 2 s, the column at 10 s reads the music
            // at 8 s.
            const double t = viewStart_ + static_cast<double>(c) * perColumn - timeline->musicOffset;
            columns_[c] = wave->Over(t, t + perColumn);
        }
    }
    for (const Track& track : timeline->tracks) DrawLane(session, track, actions, clicked);
    // A gesture whose lane went away ends with the button.
    if (!ImGui::IsAnyMouseDown()) drag_ = {};
    return clicked;
}

// The buttons send the same commands as the keys, so fxstudio handles both alike.
void TrackEditor::Toolbar(const Session& session, std::vector<PanelAction>& actions) {
    const auto button = [&](const char* label, Command command, bool enabled) {
        ImGui::BeginDisabled(!enabled);
        if (ImGui::SmallButton(label)) actions.push_back(PanelAction::Run(command));
        ImGui::EndDisabled();
        ImGui::SameLine();
    };
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Tracks");
    ImGui::SameLine();
    // Each button is disabled while there is nothing for it to act on.
    button("Undo", Command::Undo, session.CanUndo());
    button("Redo", Command::Redo, session.CanRedo());
    button("Copy", Command::CopyKeys, !selected_.empty());
    button("Paste", Command::PasteKeys, !clipboard_.empty());
    button("Delete", Command::DeleteKeys, !selected_.empty());
    // Only the span is set here; the next ClampView widens it and resets the start.
    if (ImGui::SmallButton("Whole")) viewSpan_ = 0;  // ClampView shows the whole piece again
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("show the whole piece");
}

void TrackEditor::MusicLine(const Timeline& timeline) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextDisabled("snap");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(ImGui::CalcTextSize("1/16").x + ImGui::GetFrameHeight() + 8);
    // The combo writes the index straight into snap_, which the next Step and grid use.
    ImGui::Combo("##snap", &snap_, kSnapNames, static_cast<int>(std::size(kSnapNames)));
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("keys snap to this part of a beat (Shift held: not at all)");
    ImGui::SameLine();
    const std::string bars =
        timeline.bpm > 0 ? Printf("%g bpm, %d/bar", timeline.bpm, timeline.beatsPerBar) : std::string("no bpm: frames");
    const char* wave = timeline.music.empty() ? "no music" : waveform_.Working() ? "reading the music" : "";
    // The visible range in seconds, the tempo and the music's state, on one line.
    ImGui::TextDisabled("%.2f-%.2f s   %s   %s", viewStart_, viewStart_ + viewSpan_, bars.c_str(), wave);
    if (const std::string error = waveform_.Error(); !error.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, kAmber);
        ImGui::TextWrapped("no waveform: %s", error.c_str());
        ImGui::PopStyleColor();
    }
}

// A preview copy for drawing only: the keys as the drag would leave them, or nothing when the drag
// has not moved in this lane.
std::optional<Track> TrackEditor::Dragged(const Track& track, const std::string& field) const {
    if (drag_.lane != field || !drag_.moved) return std::nullopt;
    Track shown = track;
    // Every selected key takes the same offset; only number keys take the value offset as well.
    if (drag_.kind == Drag::Key && lane_ == field) {
        for (const std::size_t i : selected_) {
            shown.keys[i].time += drag_.seconds;
            if (track.kind == TrackKind::Number) shown.keys[i].number += drag_.value;
        }
    } else if (drag_.kind == Drag::Handle && drag_.key < shown.keys.size()) {
        (drag_.outHandle ? shown.keys[drag_.key].outSlope : shown.keys[drag_.key].inSlope) = drag_.slope;
    }
    return shown;
}

void TrackEditor::DrawLane(const Session& session, const Track& track, std::vector<PanelAction>& actions,
                           std::string& clicked) {
    // Draw returns before calling here when there is no timeline, so the pointer is never null.
    const Timeline& timeline = *session.CurrentTimeline();
    Lane lane;
    lane.field = track.id + "." + track.key;
    lane.kind = track.kind;
    lane.start = viewStart_;
    lane.span = viewSpan_;
    ImGui::PushID(lane.field.c_str());
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = std::max(ImGui::GetContentRegionAvail().x, 8.0f);
    // Takes all three mouse buttons, so Press can start a pan or a menu as well as a left-button
    // gesture.
    ImGui::InvisibleButton("lane", ImVec2(width, kLaneHeight),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                               ImGuiButtonFlags_MouseButtonMiddle);
    // Claims the wheel for the lane, so it zooms here instead of scrolling the panel.
    ImGui::SetItemUsingMouseWheel();
    lane.x0 = origin.x;
    lane.y0 = origin.y;
    lane.x1 = origin.x + width;
    lane.y1 = origin.y + kLaneHeight;

    const bool dragging = drag_.lane == lane.field && drag_.kind != Drag::None;
    // During a moved key or handle drag the range stays the one at the press, so the lane does not
    // rescale under the mouse as the curve changes.
    if (dragging && drag_.moved && (drag_.kind == Drag::Key || drag_.kind == Drag::Handle)) {
        lane.lo = drag_.lo;
        lane.hi = drag_.hi;
    } else {
        lane.FitValues(track);
    }

    // The gesture: pressed, followed, let go; then drawn as it stands.
    const ImGuiIO& io = ImGui::GetIO();
    // Press, Follow and Release run in this order within one frame, so a press and its release can
    // both happen here.
    if (ImGui::IsItemActivated()) {
        Press(session, track, lane, actions);
        clicked = lane.field;
    }
    if (drag_.lane == lane.field && ImGui::IsItemActive()) Follow(session, track, lane);
    if (drag_.lane == lane.field && ImGui::IsItemDeactivated()) Release(session, track, lane, actions);
    // No zoom or scroll while a gesture is held, since the gesture measures from the view at its
    // press.
    if (ImGui::IsItemHovered() && io.MouseWheel != 0 && drag_.kind == Drag::None) {
        const double at = lane.T(io.MousePos.x);
        if (io.KeyShift) {
            // Shift scrolls a tenth of the view per notch; a notch up moves earlier.
            viewStart_ -= io.MouseWheel * kWheelScroll * viewSpan_;
        } else {
            // Zoom keeps the time under the mouse in place. Example: view 0 to 10 s, mouse at 4 s,
            // fraction 0.4; one notch up gives span 8 and start 4 - 0.4 * 8 = 0.8, so 0.8 to 8.8
            // with 4 s still under the mouse.
            const double fraction = (at - viewStart_) / viewSpan_;
            viewSpan_ *= std::pow(kWheelZoom, -io.MouseWheel);
            ClampView(timeline);  // the span first, so that the mouse keeps its time
            viewStart_ = at - fraction * viewSpan_;
        }
        ClampView(timeline);
        // The view changed, so this lane's mapping and values are refitted before drawing; lanes
        // below pick up the new view when they are built.
        lane.start = viewStart_;
        lane.span = viewSpan_;
        lane.FitValues(track);
    }

    const std::optional<Track> dragged = Dragged(track, lane.field);
    const Track& shown = dragged ? *dragged : track;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(ImVec2(lane.x0, lane.y0), ImVec2(lane.x1, lane.y1), true);
    draw->AddRectFilled(ImVec2(lane.x0, lane.y0), ImVec2(lane.x1, lane.y1), kBackground);

    // The waveform, round the middle: peaks, and the RMS within them.
    const float middle = (lane.y0 + lane.y1) / 2, half = kLaneHeight / 2 - 2;
    // A column past the lane's width is not drawn; x + 0.5 centres each one-pixel line on its
    // pixel.
    for (std::size_t c = 0; c < columns_.size() && static_cast<float>(c) < width; ++c) {
        const float x = lane.x0 + static_cast<float>(c) + 0.5f;
        const float peak = std::min(columns_[c].peak, 1.0f) * half, rms = std::min(columns_[c].rms, 1.0f) * half;
        // Lines under half a pixel long are left out, which hides silence and empty columns.
        if (peak >= 0.5f) draw->AddLine(ImVec2(x, middle - peak), ImVec2(x, middle + peak), kPeak);
        if (rms >= 0.5f) draw->AddLine(ImVec2(x, middle - rms), ImVec2(x, middle + rms), kRms);
    }

    // Bars, beats and the snapping grid, as many as are far enough apart.
    if (timeline.bpm > 0) {
        const double beat = 60 / timeline.bpm, pixelsPerBeat = beat / lane.SecondsPerPixel();
        const int perBar = std::max(1, timeline.beatsPerBar), parts = kSnapParts[snap_];
        // The snapping lines only when each part of a beat is at least 12 px apart.
        if (pixelsPerBeat / parts >= 2 * kMinLineGap) {
            const double step = beat / parts;
            for (double n = std::ceil(lane.start / step); n * step <= lane.start + lane.span; ++n)
                draw->AddLine(ImVec2(lane.X(n * step), lane.y0), ImVec2(lane.X(n * step), lane.y1), kSnapLine);
        }
        // Every bar, or every 2nd, 4th, ... when bars come too close.
        long barStride = 1;
        while (pixelsPerBeat * perBar * static_cast<double>(barStride) < kMinLineGap) barStride *= 2;
        // Beats are drawn only when at least 6 px apart; otherwise the loop steps by bar strides.
        // Example: 0.5 px per beat, 4 per bar: 2 px per bar, doubling the stride gives 4, then 8
        // px at a stride of 4 bars.
        const bool beats = pixelsPerBeat >= kMinLineGap;
        const long firstBeat = static_cast<long>(std::floor(lane.start / beat));
        const long lastBeat = static_cast<long>(std::ceil((lane.start + lane.span) / beat));
        const bool labels = pixelsPerBeat * perBar * static_cast<double>(barStride) >= 28;
        const float labelsEnd = lane.x1 - (track.kind == TrackKind::Number ? 48.0f : 0.0f);  // the value there
        // Without beats, the first line is put back to a multiple of the stride in beats, so the
        // same bars are drawn whatever the view's start.
        for (long b = beats ? firstBeat : firstBeat - firstBeat % (perBar * barStride); b <= lastBeat;
             b += beats ? 1 : perBar * barStride) {
            const float x = lane.X(static_cast<double>(b) * beat);
            // A bar counts only on the stride; bar numbers count from 1.
            const bool bar = b % perBar == 0 && (b / perBar) % barStride == 0;
            if (b % perBar == 0 && !bar && !beats) continue;
            draw->AddLine(ImVec2(x, lane.y0), ImVec2(x, lane.y1), bar ? kBarLine : kBeatLine);
            // Labels need 28 px between bars and stay clear of the value labels at a number lane's
            // right edge.
            if (bar && labels && x + 2 < labelsEnd - 16)
                draw->AddText(ImVec2(x + 2, lane.y1 - ImGui::GetTextLineHeight()), kDim,
                              std::to_string(b / perBar + 1).c_str());
        }
    }

    // The curve (a text track: which key holds, and its text).
    if (shown.kind == TrackKind::Text) {
        for (std::size_t i = 0; i < shown.keys.size(); ++i) {
            const float x = lane.X(shown.keys[i].time);
            // Each text is clipped 2 px before the next key's line; the last runs to the lane's
            // end.
            const float next = i + 1 < shown.keys.size() ? lane.X(shown.keys[i + 1].time) : lane.x1;
            draw->AddLine(ImVec2(x, lane.y0 + 14), ImVec2(x, lane.y1 - 14), kCurve);
            draw->PushClipRect(ImVec2(x, lane.y0), ImVec2(std::max(x, next - 2), lane.y1), true);
            draw->AddText(ImVec2(x + 4, middle + 6), kCurve, shown.keys[i].text.c_str());
            draw->PopClipRect();
        }
    } else {
        std::vector<ImVec2> points;
        points.reserve(static_cast<std::size_t>(width) + 1);
        // One sample per pixel column, from the preview copy, so a drag shows its effect before it
        // is sent.
        for (float x = lane.x0; x <= lane.x1; x += 1) points.emplace_back(x, lane.Y(shown.NumberAt(lane.T(x))));
        draw->AddPolyline(points.data(), static_cast<int>(points.size()), kCurve, 0, 1.5f);
    }

    // Handles, then keys, the selected ones white.
    const bool selecting = lane_ == lane.field;
    // Handles first, so keys are drawn over their lines.
    for (std::size_t i = 0; i < shown.keys.size(); ++i)
        for (const bool out : {false, true})
            if (const std::optional<ImVec2> end = lane.Handle(shown, i, out)) {
                draw->AddLine(lane.Point(shown, i), *end, kHandle);
                draw->AddCircleFilled(*end, 3, kHandle);
            }
    for (std::size_t i = 0; i < shown.keys.size(); ++i) {
        const ImVec2 p = lane.Point(shown, i);
        // Keys beyond the view are skipped, but those within a radius of the edge are drawn so
        // they show cut by the clip rectangle.
        if (p.x < lane.x0 - kKeyRadius || p.x > lane.x1 + kKeyRadius) continue;
        // Keys show as selected only in the lane that holds the selection.
        const bool selected = selecting && Contains(selected_, i);
        draw->AddCircleFilled(p, kKeyRadius + (selected ? 1 : 0), selected ? kSelected : kKey);
        if (selected) draw->AddCircle(p, kKeyRadius + 2, kKey);
    }

    const float playHead = lane.X(session.state.time);
    draw->AddLine(ImVec2(playHead, lane.y0), ImVec2(playHead, lane.y1), kPlayHead);
    // The box being dragged on empty ground, in screen coordinates from the press point.
    if (dragging && drag_.kind == Drag::Empty && drag_.moved) {
        const ImVec2 a(drag_.fromX, drag_.fromY), b = io.MousePos;
        draw->AddRectFilled(ImMin(a, b), ImMax(a, b), IM_COL32(255, 255, 255, 20));
        draw->AddRect(ImMin(a, b), ImMax(a, b), kBox);
    }

    // The lane's name and values.
    const std::string label = Printf("%s%s", lane.field.c_str(),
                                     selecting && !selected_.empty()
                                         ? Printf("  %zu of %zu keys", selected_.size(), track.keys.size()).c_str()
                                         : "");
    draw->AddText(ImVec2(lane.x0 + 4, lane.y0 + 2), selecting ? kLabel : kDim, label.c_str());
    if (track.kind == TrackKind::Number) {
        // Undoes the kValueMargin padding, so the labels show the fitted range. Example: keys 0 to
        // 1 give lo -0.12, hi 1.12, span 1.24, margin 0.12 * 1.24 / 1.24 = 0.12, so labels 1 and
        // 0.
        const double margin = (lane.hi - lane.lo) * kValueMargin / (1 + 2 * kValueMargin);
        const std::string top = Printf("%.4g", lane.hi - margin), bottom = Printf("%.4g", lane.lo + margin);
        draw->AddText(ImVec2(lane.x1 - ImGui::CalcTextSize(top.c_str()).x - 3, lane.y0 + 2), kDim, top.c_str());
        draw->AddText(ImVec2(lane.x1 - ImGui::CalcTextSize(bottom.c_str()).x - 3, lane.y1 - ImGui::GetTextLineHeight()),
                      kDim, bottom.c_str());
    }
    draw->PopClipRect();

    // The held key's time, bar and value as the drag would leave it.
    if (dragging && drag_.moved && drag_.kind == Drag::Key) {
        const TrackKey& key = shown.keys[drag_.key];
        std::string where = Printf("%.3f s", key.time);
        if (const std::optional<BarBeat> bb = BarBeatAt(key.time, timeline.bpm, timeline.beatsPerBar))
            where += Printf("  bar %ld.%d", bb->bar, bb->beat);
        if (track.kind == TrackKind::Number) where += Printf("  value %g", key.number);
        ImGui::SetTooltip("%s", where.c_str());
    } else if (dragging && drag_.moved && drag_.kind == Drag::Handle) {
        ImGui::SetTooltip("slope %g per second", drag_.slope);
    }
    // Called inside this lane's PushID scope, where Release opened the popup, so BeginPopup finds
    // the same id.
    KeyMenu(track, lane.field, actions);
    Scrollbar(timeline, lane.field, width);
    // Matches the PushID of the lane's field, keeping "lane", "scroll" and the popup distinct
    // between lanes.
    ImGui::PopID();
}

void TrackEditor::Press(const Session& session, const Track& track, const Lane& lane,
                        std::vector<PanelAction>& actions) {
    const ImGuiIO& io = ImGui::GetIO();
    // Everything a gesture measures from is recorded at the press: the mouse, Shift, the lane's
    // value range and the view's start.
    DragState drag;
    drag.lane = lane.field;
    drag.fromX = io.MousePos.x;
    drag.fromY = io.MousePos.y;
    drag.shift = io.KeyShift;
    drag.lo = lane.lo;
    drag.hi = lane.hi;
    drag.viewStart = viewStart_;
    // Middle is the fallback when neither left nor right was clicked in this frame.
    drag.button = ImGui::IsMouseClicked(ImGuiMouseButton_Left)    ? ImGuiMouseButton_Left
                  : ImGui::IsMouseClicked(ImGuiMouseButton_Right) ? ImGuiMouseButton_Right
                                                                  : ImGuiMouseButton_Middle;
    const ImVec2 at = io.MousePos;
    const std::optional<std::size_t> key = lane.KeyUnder(track, at);
    // Right and middle buttons pan; the key under the mouse is kept for Release's menu.
    if (drag.button != ImGuiMouseButton_Left) {
        drag.kind = Drag::Scroll;  // a right click on a key without moving opens its menu instead
        drag.onKey = key.has_value();
        if (key) drag.key = *key;
        drag_ = drag;
        return;
    }
    // A left press in another lane starts an empty selection there.
    if (lane_ != lane.field) SelectOnly(lane.field, {});
    // A handle first: it may lie over a key's neighbour.
    for (std::size_t i = 0; i < track.keys.size(); ++i)
        for (const bool out : {true, false})
            if (const std::optional<ImVec2> end = lane.Handle(track, i, out); end && Near(*end, at)) {
                // Handles are tested before keys and out before in, so a handle lying over a
                // neighbouring key wins.
                drag.kind = Drag::Handle;
                drag.key = i;
                drag.outHandle = out;
                drag.slope = out ? track.OutSlopeAt(i) : track.InSlopeAt(i);
                drag_ = drag;
                return;
            }
    // A key already selected keeps the whole selection so that a drag moves the group; Release
    // narrows it to this key if the mouse never moves.
    if (key) {
        drag.kind = Drag::Key;
        drag.key = *key;
        drag.wasSelected = Contains(selected_, *key);
        if (!drag.wasSelected) {
            // Shift adds the key to the selection; without it the key is selected alone.
            std::vector<std::size_t> keys = drag.shift ? selected_ : std::vector<std::size_t>{};
            keys.push_back(*key);
            SelectOnly(lane.field, keys);
        }
        drag_ = drag;
        return;
    }
    // Ctrl on empty ground adds a key at the snapped time (Shift held: exact), clamped into the
    // piece.
    if (io.KeyCtrl) {
        // A key on the grid with the curve's value there: a paste of one key,
        // so that it is one undo step as every other edit.
        const double time = std::clamp(SnapTime(lane.T(at.x), Step(*session.CurrentTimeline()), drag.shift),
                                       session.CurrentTimeline()->start, session.CurrentTimeline()->end);
        // The new key copies the settings of the key holding at that time and takes the curve's
        // value there.
        TrackKey added = track.keys[track.KeyAt(time)];
        // Key times in a paste are relative, and seconds places them; with time 0 the new key
        // lands exactly at `time`.
        added.time = 0;
        added.number = track.NumberAt(time);
        // Line, beat and slopes are cleared so none of the copied key's carry over.
        added.line = 0;
        added.beat.reset();
        added.outSlope.reset();
        added.inSlope.reset();
        PanelAction paste = PanelAction::OnTrack(PanelAction::Kind::PasteKeys, track.id, track.key);
        paste.keys = {added};
        paste.seconds = time;
        actions.push_back(std::move(paste));
        // The new key is selected by its time on the next Draw.
        selectTimes_ = {time};
        // Done makes Follow and Release do nothing for the rest of the press.
        drag.kind = Drag::Done;
        drag_ = drag;
        return;
    }
    // An empty press: a click seeks, a drag boxes keys.
    drag.kind = Drag::Empty;
    drag_ = drag;
}

void TrackEditor::Follow(const Session& session, const Track& track, const Lane& lane) {
    const ImGuiIO& io = ImGui::GetIO();
    const float dx = io.MousePos.x - drag_.fromX, dy = io.MousePos.y - drag_.fromY;
    // Nothing happens until the mouse passes ImGui's drag threshold; moved then stays true even if
    // the mouse comes back.
    if (!drag_.moved && dx * dx + dy * dy < io.MouseDragThreshold * io.MouseDragThreshold) return;
    drag_.moved = true;
    const Timeline& timeline = *session.CurrentTimeline();
    switch (drag_.kind) {
    case Drag::Scroll:
        // Pans from the press's view, so the piece follows the mouse: dragging right shows earlier
        // times.
        viewStart_ = drag_.viewStart - dx * lane.SecondsPerPixel();
        ClampView(timeline);
        break;
    case Drag::Key: {
        // The key held goes to the grid; the others move with it. A move
        // that would take a key onto or past one not moved, or out of the
        // piece, stops where it was.
        const TrackKey& held = track.keys[drag_.key];
        // Measured from the key's time in the track, not from the preview, so the offset is
        // absolute from the press. Example: a key at 1.0 s, 37 px right at 0.01 s/px gives 1.37,
        // snapped to 1.375 on a 0.125 s grid, an offset of 0.375.
        const double seconds = SnapTime(held.time + dx * lane.SecondsPerPixel(), Step(timeline), io.KeyShift) -
                               held.time;
        bool fits = true;
        // Every moved key must stay within the piece and strictly between the unmoved neighbours
        // it lies between, so the keys' order never changes.
        for (const std::size_t i : selected_) {
            const double t = track.keys[i].time + seconds;
            fits = fits && t >= timeline.start && t <= timeline.end;
            if (i > 0 && !Contains(selected_, i - 1)) fits = fits && t > track.keys[i - 1].time;
            if (i + 1 < track.keys.size() && !Contains(selected_, i + 1)) fits = fits && t < track.keys[i + 1].time;
        }
        // An offset that does not fit is dropped, leaving the last one that did.
        if (fits) drag_.seconds = seconds;
        if (track.kind == TrackKind::Number) {
            // Measured from the dead zone's edge: 25 px up gives 20 px of change.
            const float beyond = std::fabs(dy) <= kValueDeadZone ? 0.0f : dy - std::copysign(kValueDeadZone, dy);
            const double step = ValueStep(lane.ValuePerPixel());
            // Rounded to a power of ten per pixel: 20 px at 0.01 values/px gives 0.2.
            drag_.value = std::round(-beyond * lane.ValuePerPixel() / step) * step;
        }
        break;
    }
    case Drag::Handle: {
        const ImVec2 key = lane.Point(track, drag_.key);
        // The handle points away from its key: out to the right, in to the left.
        float across = io.MousePos.x - key.x;
        // At least 1 px to the handle's own side, so the slope never divides by zero and a handle
        // never crosses its key.
        across = drag_.outHandle ? std::max(across, 1.0f) : std::min(across, -1.0f);
        // Rise over run in the lane's units, with screen y negated: 20 px up and 40 px right at
        // 0.01 values/px and 0.01 s/px gives 0.5 per second.
        drag_.slope = -(io.MousePos.y - key.y) * lane.ValuePerPixel() / (across * lane.SecondsPerPixel());
        break;
    }
    default: break;
    }
}

void TrackEditor::Release(const Session& session, const Track& track, const Lane& lane,
                          std::vector<PanelAction>& actions) {
    // Copied and reset first, so everything below works on the gesture as it stood.
    const DragState drag = drag_;
    drag_ = {};
    const ImGuiIO& io = ImGui::GetIO();
    switch (drag.kind) {
    case Drag::Key:
        if (drag.moved) {
            // A drag that ended where it began sends nothing.
            if (drag.seconds == 0 && drag.value == 0) break;
            PanelAction move = PanelAction::OnTrack(PanelAction::Kind::MoveKeys, track.id, track.key);
            // selected_ is ascending, as MoveKeys wants its indices.
            move.indices = selected_;
            move.seconds = drag.seconds;
            move.value = drag.value;
            actions.push_back(std::move(move));
        } else if (drag.wasSelected) {
            // A click on a key already selected: Shift takes it out, else it alone stays.
            if (!drag.shift) SelectOnly(lane.field, {drag.key});
            else std::erase(selected_, drag.key);
        }
        break;
    case Drag::Empty:
        if (drag.moved) {
            // The box is tested against the keys' screen points in the track as it is, with the
            // same Shift rule as a click.
            const ImVec2 a(drag.fromX, drag.fromY), b = io.MousePos;
            const ImVec2 low = ImMin(a, b), high = ImMax(a, b);
            std::vector<std::size_t> keys = drag.shift ? selected_ : std::vector<std::size_t>{};
            for (std::size_t i = 0; i < track.keys.size(); ++i) {
                const ImVec2 p = lane.Point(track, i);
                if (p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y) keys.push_back(i);
            }
            SelectOnly(lane.field, keys);
        } else {
            // A plain click on empty ground seeks to the frame under the press and clears the
            // selection; Shift keeps it.
            if (!drag.shift) selected_.clear();
            actions.push_back(PanelAction::SeekTo(session.FrameAt(lane.T(drag.fromX))));
        }
        break;
    case Drag::Handle:
        if (drag.moved) {
            const TrackKey& key = track.keys[drag.key];
            PanelAction shape = PanelAction::OnTrack(PanelAction::Kind::ShapeKey, track.id, track.key);
            shape.indices = {drag.key};
            // The key keeps its interpolation and the slope not dragged.
            shape.mode = key.interpolation;
            shape.outSlope = drag.outHandle ? std::optional<double>(drag.slope) : key.outSlope;
            shape.inSlope = drag.outHandle ? key.inSlope : std::optional<double>(drag.slope);
            actions.push_back(std::move(shape));
        }
        break;
    case Drag::Scroll:
        // A right click that did not pan opens the key's menu.
        if (!drag.moved && drag.button == ImGuiMouseButton_Right && drag.onKey) {
            menuLane_ = lane.field;
            menuKey_ = drag.key;
            ImGui::OpenPopup("key menu");
        }
        break;
    default: break;
    }
}

void TrackEditor::KeyMenu(const Track& track, const std::string& field, std::vector<PanelAction>& actions) {
    // Only the lane that opened the menu draws it.
    if (menuLane_ != field || !ImGui::BeginPopup("key menu")) return;
    // Undo or a reload can take the key away while the menu is open; it then closes.
    if (menuKey_ >= track.keys.size()) {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    const TrackKey& key = track.keys[menuKey_];
    ImGui::TextDisabled("key at %.3f s", key.time);
    // Every choice is one ShapeKey action on this key.
    const auto shape = [&](Interpolation mode, std::optional<double> out, std::optional<double> in) {
        PanelAction action = PanelAction::OnTrack(PanelAction::Kind::ShapeKey, track.id, track.key);
        action.indices = {menuKey_};
        action.mode = mode;
        action.outSlope = out;
        action.inSlope = in;
        actions.push_back(std::move(action));
    };
    // Texts and truth values only step.
    if (track.kind == TrackKind::Number) {
        // An out slope shapes only a bezier segment; the in slope belongs to the one before.
        for (const Interpolation mode : kModes)
            if (ImGui::MenuItem(InterpolationName(mode), nullptr, key.interpolation == mode))
                shape(mode, mode == Interpolation::Bezier ? key.outSlope : std::nullopt, key.inSlope);
        // Enabled only when a slope of its own is set; it drops both, keeping the interpolation.
        if (ImGui::MenuItem("default slopes", nullptr, false, key.outSlope.has_value() || key.inSlope.has_value()))
            shape(key.interpolation, std::nullopt, std::nullopt);
        ImGui::Separator();
    }
    // Indices after a deleted key shift down, so the selection is cleared rather than left on
    // other keys.
    if (ImGui::MenuItem("delete")) {
        PanelAction remove = PanelAction::OnTrack(PanelAction::Kind::DeleteKeys, track.id, track.key);
        remove.indices = {menuKey_};
        actions.push_back(std::move(remove));
        selected_.clear();
    }
    ImGui::EndPopup();
}

// The whole piece maps onto the bar's width; the thumb shows the view.
void TrackEditor::Scrollbar(const Timeline& timeline, const std::string& field, float width) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("scroll", ImVec2(width, kScrollbarHeight));
    const double whole = std::max(timeline.end - timeline.start, 1e-3);
    // Example: a 60 s piece on a 300 px bar: x 150 px from the left is 30 s past the start.
    const auto timeAt = [&](float x) { return timeline.start + static_cast<double>(x - origin.x) / width * whole; };
    const auto xAt = [&](double t) { return origin.x + static_cast<float>((t - timeline.start) / whole) * width; };
    const ImGuiIO& io = ImGui::GetIO();
    // Grabbed on the thumb, the grab offset keeps its place; beside it, the thumb centres on the
    // mouse.
    if (ImGui::IsItemActivated()) {
        // Grabbed on the thumb: it keeps its place under the mouse; beside it:
        // the thumb centres on the mouse.
        const double at = timeAt(io.MousePos.x);
        drag_ = {};
        // Tagged with the lane, so only this lane's bar follows the mouse.
        drag_.kind = Drag::Scrollbar;
        drag_.lane = field;
        drag_.grab = at >= viewStart_ && at <= viewStart_ + viewSpan_ ? at - viewStart_ : viewSpan_ / 2;
    }
    if (drag_.kind == Drag::Scrollbar && drag_.lane == field) {
        // Released: the gesture ends in this frame.
        if (ImGui::IsItemActive()) {
            viewStart_ = timeAt(io.MousePos.x) - drag_.grab;
            ClampView(timeline);
        } else {
            drag_ = {};
        }
    }
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float y0 = origin.y + 2, y1 = origin.y + kScrollbarHeight - 1;
    draw->AddRectFilled(ImVec2(origin.x, y0), ImVec2(origin.x + width, y1), kBackground, 3);
    // At least 4 px wide, so a deep zoom still leaves a thumb to grab.
    const float thumb = xAt(viewStart_);  // at least 4 px wide
    draw->AddRectFilled(ImVec2(thumb, y0), ImVec2(std::max(xAt(viewStart_ + viewSpan_), thumb + 4), y1), kThumb, 3);
}

// An empty string means the action was sent; otherwise the message says why not.
std::string TrackEditor::DeleteSelected(const Session& session, std::vector<PanelAction>& actions) const {
    const std::optional<ParameterName> name = SplitParameterName(lane_);
    if (!name || selected_.empty() || session.FindTrack(name->id, name->key) == nullptr)
        return "no track keys selected: click or box them in the track editor";
    PanelAction remove = PanelAction::OnTrack(PanelAction::Kind::DeleteKeys, name->id, name->key);
    remove.indices = selected_;
    actions.push_back(std::move(remove));
    // The selection is kept; the next Draw drops indices beyond the track's keys.
    return {};
}

// Copies the selected keys in index order and returns a line saying what was copied, or why
// nothing was.
std::string TrackEditor::Copy(const Session& session) {
    const std::optional<ParameterName> name = SplitParameterName(lane_);
    const Track* track = name ? session.FindTrack(name->id, name->key) : nullptr;
    if (track == nullptr || selected_.empty()) return "no track keys selected: click or box them in the track editor";
    // A refused copy leaves the clipboard as it was; a granted one replaces it.
    clipboard_.clear();
    for (const std::size_t i : selected_) {
        TrackKey key = track->keys[i];
        // Line and beat are cleared so the pasted keys are placed by time alone.
        key.line = 0;
        key.beat.reset();  // placed anew by time
        clipboard_.push_back(std::move(key));
    }
    return Printf("copied %zu key%s of %s", clipboard_.size(), clipboard_.size() == 1 ? "" : "s", lane_.c_str());
}

// Pastes onto the lane last clicked, at the play head, snapped to the grid unless `free`.
std::string TrackEditor::Paste(const Session& session, bool free, std::vector<PanelAction>& actions) {
    if (clipboard_.empty()) return "nothing to paste: select track keys and copy them (Ctrl+C) first";
    const std::optional<ParameterName> name = SplitParameterName(lane_);
    const Timeline* timeline = session.CurrentTimeline();
    if (!name || timeline == nullptr || session.FindTrack(name->id, name->key) == nullptr)
        return "no track to paste onto: click one in the track editor";
    // Example: the head at 10.06 s on a 0.125 s grid gives 10.0 s.
    const double at = SnapTime(session.state.time, Step(*timeline), free);
    PanelAction paste = PanelAction::OnTrack(PanelAction::Kind::PasteKeys, name->id, name->key);
    paste.keys = clipboard_;
    paste.seconds = at;
    actions.push_back(std::move(paste));
    selectTimes_.clear();
    // Each key's time is `at` plus its offset from the first key copied: keys copied at 4.0 and
    // 4.5 s, pasted at 10.0 s, are looked for at 10.0 and 10.5 s.
    for (const TrackKey& key : clipboard_) selectTimes_.push_back(at + key.time - clipboard_.front().time);
    // Cleared so only the keys found at those times are selected; if none is found, nothing stays
    // selected.
    selected_.clear();
    return {};
}

}  // namespace fxhost::studio
