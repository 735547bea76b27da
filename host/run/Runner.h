// The run loop: drives every instance of a timeline through the module's
// calling order, frame by frame, on one back-end.
//
//   Start:  create every instance (timeline order); then for each, in timeline
//           order, "SystemHandler", TStart, TEnd, Priority and its parameters;
//           then Init for all, then Prepare for all.
//           Each instance's tracks are evaluated at the start time right after
//           its own parameters, so that Init sees their first values.
//   Frame i at t = start + i / fps: the scripted keys are set for t; the tracks
//           of every instance that renders at t are evaluated, and a value whose
//           text differs from the last one sent is handed over; every instance
//           with TStart <= t < TEnd renders, in ascending Priority (timeline
//           order among equals), with phase = (t - TStart) / (TEnd - TStart),
//           after its Prepare when a track changed one of its parameters.
//   Live:   a parameter set while the run goes on is handed over as at the
//           start, and that instance's Prepare runs before its next Render. A
//           key is down while it is scripted down or held by the host.
//   Finish: Close for all in reverse timeline order, then destruction of all in
//           reverse order (a CamReader's Close still reaches its clients).
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Backend.h"
#include "host/model/EffectCatalog.h"
#include "host/model/Timeline.h"

namespace fxhost {

class RunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Runner {
public:
    // The runner keeps its own copy of `timeline` (values, tracks, keys): what
    // is edited afterwards reaches it through SetParameter or as a new run.
    // The catalog and back-end must outlive the runner.
    Runner(const Timeline& timeline, const EffectCatalog& catalog, Backend& backend);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Throws RunError when the module cannot create an instance; the instances
    // made so far are then destroyed.
    void Start();
    // Frame `index` of the timeline (any order; effects keep their own state).
    void RenderFrame(int index);
    // One frame at `time` seconds; `index` is what the back-end is told.
    void RenderAt(int index, float time);
    // Frame `index` passed: the same calls as RenderFrame, on a back-end that
    // rasterises nothing meanwhile (Backend::SetPassing), so that the effects
    // reach later frames in the state of a drawn run, at a fraction of the cost.
    void PassFrame(int index);

    // Sets a text parameter (UTF-8) of the live instance `id` through the same
    // calls as the start of a run; its Prepare runs before its next Render.
    // TStart, TEnd and Priority also move its interval and its rendering order.
    // Throws RunError for an unknown id, an object parameter, or an interval
    // value that is not a finite number or leaves TEnd not after TStart.
    void SetParameter(const std::string& id, const std::string& key, const std::string& text);
    // The value that instance `id` reports for `key` (GetParameter), as UTF-8
    // text; empty when it answers nothing or the id is unknown.
    std::string GetParameter(const std::string& id, const std::string& key) const;
    // A key held (or let go) by the host's user, as a virtual-key code. It is
    // down while held or scripted down; Finish releases scripted keys only.
    void HoldKey(int virtualKey, bool down);
    // Closes and destroys every instance; also done by the destructor.
    void Finish();

    // Seconds spent inside the effects' Render operations so far, host calls
    // they made included.
    double RenderSeconds() const { return renderSeconds_; }
    // The instances' ids in the order they render at `time`.
    std::vector<std::string> RenderOrder(float time) const;
    // The timeline as the run started (its own copy).
    const Timeline& GetTimeline() const { return timeline_; }

private:
    struct Instance;
    struct Animation;
    const Instance* FindInstance(const std::string& id) const;
    void Call(const Instance& instance, const std::string& operation);
    void SendText(const Instance& instance, const std::string& key, const std::string& text);
    void Animate(Instance& instance, float time);
    void SortByPriority();
    void SetKeys(float time);
    bool Scripted(int virtualKey, float time) const;
    bool Held(int virtualKey) const;

    const Timeline timeline_;  // the run's own: the instances and tracks below point into it
    const EffectCatalog& catalog_;
    Backend& backend_;
    std::vector<Instance> instances_;  // timeline order
    std::vector<std::size_t> order_;   // indices into instances_, by Priority
    std::vector<Animation> animations_;  // the timeline's tracks, grouped by instance
    std::vector<int> keyCodes_;        // every scripted key, once
    std::vector<int> heldKeys_;        // held by the host's user, each once
    float keyTime_;                    // time the scripted keys were last set for; NaN: none yet
    bool started_ = false;
    double renderSeconds_ = 0;
};

}  // namespace fxhost
