// The timeline: what a run shows. Read from a TOML file; every value is checked
// against the module's catalog before anything runs, and a refusal names the
// file and line.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "EffectCatalog.h"
#include "Track.h"

namespace fxhost {

// A refused timeline; what() reads "file:line: reason".
class TimelineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One parameter as the host hands it over.
struct ParameterSetting {
    std::string key;
    std::string text;                     // UTF-8; numbers already as text
    std::vector<std::string> references;  // object keys: ids of other instances, in order
    bool object = false;
    int line = 0;
    bool fromCommandLine = false;  // set by --set (ApplyOverride)
};

struct InstanceSpec {
    std::string id;      // unique within the timeline
    std::string effect;  // descriptor name
    float tStart = 0;    // seconds
    float tEnd = 0;      // seconds, > tStart
    float priority = 0;  // lower runs first within a frame
    std::vector<ParameterSetting> parameters;  // in file order, without the three above
    int line = 0;
};

// A debug key held down from `from` (inclusive) to `to` (exclusive), seconds.
struct KeyScript {
    std::string name;
    int virtualKey = 0;
    float from = 0;
    float to = 0;
    int line = 0;
};

// The time of `beat` beats at `bpm` beats a minute, seconds: 60 / bpm each,
// counted from time 0 (not from the timeline's start). Needs bpm > 0. Every
// time a file gives in beats is this one, read or written.
inline double BeatSeconds(double beat, double bpm) { return beat * 60 / bpm; }

struct Timeline {
    std::string source;  // file name, for messages
    std::uint32_t width = 640;
    std::uint32_t height = 480;
    double fps = 25;
    double start = 0;  // seconds
    double end = 10;   // seconds, > start
    double bpm = 0;          // beats per minute, for times given in beats; 0: none
    int beatsPerBar = 4;     // 1 to 1000, for showing bars (bar.beat); no time is given in bars
    std::string music;       // soundtrack file, relative to the working directory; empty: none
    double musicOffset = 0;  // the music begins at this time, seconds (negative: its start is cut)
    int musicLine = 0;
    // Where the module's noise table (the camera shake) starts, pinned for
    // every run so that runs draw alike ([timeline] noise); none: the module
    // chooses, from the clock.
    std::optional<std::uint32_t> noiseStart = 1;
    // A sync editor's rows (host/model/SyncRows.h): so many to a beat.
    int rowsPerBeat = 8;
    std::string sync;       // "HOST:PORT" of a sync editor the studio follows; empty: none
    std::string trackFile;  // a sync editor's file whose tracks play (RocketFile.h); empty: none
    int trackFileLine = 0;
    std::vector<InstanceSpec> instances;
    std::vector<KeyScript> keys;
    std::vector<Track> tracks;  // file order; at most one per parameter

    // Frames of the whole run: those with start + i / fps < end.
    int FrameCount() const;
    // start + index / fps, in seconds.
    double FrameTime(int index) const;
    // The time of `beat` beats, seconds (BeatSeconds at the timeline's bpm).
    double BeatTime(double beat) const { return BeatSeconds(beat, bpm); }
    // The frame shown at `time` seconds: the last one whose time, on the
    // host's 32-bit time line, is at or before `time` there too, clamped to
    // the run. Compared as 32-bit floats because that is what times are to the
    // effects and the studio: a frame's own time, rounded to a float, must
    // give that frame back, which a tolerance in seconds cannot promise for
    // every length of piece.
    int FrameAt(double time) const;
    // The instance with `id`, or null.
    const InstanceSpec* Find(const std::string& id) const;
    InstanceSpec* Find(const std::string& id) {
        return const_cast<InstanceSpec*>(static_cast<const Timeline&>(*this).Find(id));
    }
};

// A parameter by name: "id.Key" splits at the first dot.
struct ParameterName {
    std::string id;
    std::string key;
};
// Nothing when there is no dot or either side is empty.
std::optional<ParameterName> SplitParameterName(std::string_view name);

// Why a timeline may not set a key that the host or a CamReader sets.
std::string WhyHostOwned(const std::string& key);

// Sets the placement key `key` from `text` on an instance's interval and
// priority. Returns the reason for a refusal (not a finite number, TEnd not
// after TStart), leaving all three as they were; empty when set.
std::string SetPlacement(const std::string& key, const std::string& text, float& tStart, float& tEnd,
                         float& priority);

// Virtual-key code of a key name ("Z", "Up", "PageDown", ...), or 0.
int VirtualKeyCode(const std::string& name);

// The bytes of the timeline file `path`; TimelineError when it cannot be opened.
std::string ReadTimelineText(const std::string& path);
Timeline ReadTimeline(const std::string& path, const EffectCatalog& catalog);
Timeline ParseTimeline(std::string_view text, const std::string& source,
                       const EffectCatalog& catalog);

}  // namespace fxhost
