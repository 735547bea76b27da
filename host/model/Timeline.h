// The timeline: what a run shows. Read from a TOML file; every value is checked
// against the module's catalog before anything runs, and a refusal names the
// file and line.
#pragma once

#include <cstdint>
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

struct Timeline {
    std::string source;  // file name, for messages
    std::uint32_t width = 640;
    std::uint32_t height = 480;
    double fps = 25;
    double start = 0;  // seconds
    double end = 10;   // seconds, > start
    double bpm = 0;          // beats per minute, for track keys given in beats; 0: none
    std::string music;       // soundtrack file, relative to the working directory; empty: none
    double musicOffset = 0;  // the music begins at this time, seconds (negative: its start is cut)
    int musicLine = 0;
    std::vector<InstanceSpec> instances;
    std::vector<KeyScript> keys;
    std::vector<Track> tracks;  // file order; at most one per parameter

    // Frames of the whole run: those with start + i / fps < end.
    int FrameCount() const;
    // start + index / fps, in seconds.
    double FrameTime(int index) const;
    // The instance with `id`, or null.
    const InstanceSpec* Find(const std::string& id) const;
};

// Parameters whose value is another instance: given as an id, or for "Client"
// a list of ids, and handed over as that instance's address. ("Camera" is not
// among them: its value is a camera record, which only a CamReader hands over.)
bool IsObjectParameter(const std::string& key);

// TStart, TEnd and Priority: the keys that place an instance in the run.
bool IsPlacementKey(const std::string& key);

// Sets the placement key `key` from `text` on an instance's interval and
// priority. Returns the reason for a refusal (not a finite number, TEnd not
// after TStart), leaving all three as they were; empty when set.
std::string SetPlacement(const std::string& key, const std::string& text, float& tStart, float& tEnd,
                         float& priority);

// Virtual-key code of a key name ("Z", "Up", "PageDown", ...), or 0.
int VirtualKeyCode(const std::string& name);

Timeline ReadTimeline(const std::string& path, const EffectCatalog& catalog);
Timeline ParseTimeline(std::string_view text, const std::string& source,
                       const EffectCatalog& catalog);

// Applies "ID.KEY=VALUE" to a read timeline (command line --set): sets or
// replaces that parameter, and drops a track of it. Numbers, booleans and texts are taken as text; for
// object keys VALUE is a comma-separated list of ids.
void ApplyOverride(Timeline& timeline, const std::string& assignment, const EffectCatalog& catalog);

}  // namespace fxhost
